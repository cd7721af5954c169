/*
 * Reads a pairing session from the portal's JSON and makes sure it has an expiry in UTC. The
 * overload without a clock passes the system clock on; the other takes the clock as a parameter,
 * which makes the fallback expiry predictable.
 */
#include "domain/models/companion_pairing_session.h"

#include <optional>

namespace nimbral {

CompanionPairingSession CompanionPairingSession::fromJson(const json::Json &object) {
    static const SystemClock clock;
    return fromJson(object, clock);
}

CompanionPairingSession CompanionPairingSession::fromJson(const json::Json &object, const Clock &clock) {
    Fields f;
    f.sessionId = json::textForm(object, "sessionId").value_or(QString());
    f.intent = json::textForm(object, "intent").value_or(u"playlists"_qs);
    f.pairingCode = json::textForm(object, "pairingCode").value_or(QString());
    f.matchingConfirmationCode = json::textForm(object, "matchingConfirmationCode").value_or(QString());
    f.qrTargetUrl = json::textForm(object, "qrTargetUrl").value_or(QString());
    const std::optional<QString> expiresAt = json::textForm(object, "expiresAt");
    // Missing and unparsable text both end as none here, so they share one fallback: read at 12:00
    // UTC, the session expires at 12:10.
    const std::optional<Instant> parsed = expiresAt ? Instant::parseIso(*expiresAt) : std::nullopt;
    f.expiresAt = parsed ? parsed->toUtc() : (clock.now() + kDefaultLifetime).toUtc();
    return CompanionPairingSession(std::move(f));
}

} // namespace nimbral
