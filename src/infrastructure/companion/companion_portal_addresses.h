#pragma once

#include "core/text/text.h"
#include "domain/models/companion_device_identity.h"

#include <QString>
#include <QStringView>

// Portal addresses fixed by the build. Tests never reach any of them: the portal client takes its
// addresses as settings.
namespace nimbral::companion_portal {

// Where a new identity points unless NIMBRAL_PORTAL_URL says otherwise.
inline constexpr QStringView kDefaultPortalBaseUrl = CompanionDeviceIdentity::kDefaultPortalBaseUrl;
// Tried once when the default address cannot be reached while the portal moves to its canonical domain.
inline constexpr QStringView kTransitionFallbackPortalBaseUrl = u"https://portal.darezazuruvo.app";
// An identity still pointing at one of these (compared trimmed, lower-cased, without trailing "/") is moved
// to the default address when it is loaded. There was no earlier hosted deployment, so only the transition
// address and the local development server are listed.
inline constexpr QStringView kLocalDevelopmentPortalBaseUrl = u"http://localhost:3000";

inline QString withoutTrailingSlashes(QString address) {
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// The form in which portal addresses are compared: trimmed, lower-cased, without trailing "/".
inline QString comparableAddress(QStringView address) {
    return withoutTrailingSlashes(text::toLower(text::trim(address)));
}

} // namespace nimbral::companion_portal
