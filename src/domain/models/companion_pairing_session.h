#pragma once

#include "core/json/json.h"
#include "core/time/clock.h"
#include "core/time/instant.h"

#include <QString>
#include <chrono>

namespace nimbral {

// One short-lived pairing session created by the portal, shown as a QR code and a pairing code.
class CompanionPairingSession {
public:
    // How long a session without a readable expiry lasts.
    static constexpr std::chrono::seconds kDefaultLifetime{600};

    struct Fields {
        QString sessionId{};
        QString intent{}; // "playlists": link the device to an account so its playlists sync
        QString pairingCode{};
        QString matchingConfirmationCode{};
        QString qrTargetUrl{};
        Instant expiresAt{}; // UTC
    };

    explicit CompanionPairingSession(Fields fields) : m_fields(std::move(fields)) {}

    // Text forms of the members ("" when missing, "playlists" for the intent); "expiresAt" read as ISO
    // 8601 (local without an offset) and converted to UTC, or now plus ten minutes when unreadable.
    static CompanionPairingSession fromJson(const json::Json &object);
    static CompanionPairingSession fromJson(const json::Json &object, const Clock &clock);

    const QString &sessionId() const { return m_fields.sessionId; }
    const QString &intent() const { return m_fields.intent; }
    const QString &pairingCode() const { return m_fields.pairingCode; }
    const QString &matchingConfirmationCode() const { return m_fields.matchingConfirmationCode; }
    const QString &qrTargetUrl() const { return m_fields.qrTargetUrl; }
    const Instant &expiresAt() const { return m_fields.expiresAt; }

private:
    Fields m_fields;
};

} // namespace nimbral
