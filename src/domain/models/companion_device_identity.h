#pragma once

#include "core/json/json.h"

#include <QString>
#include <optional>

namespace nimbral {

// This installation's identity towards the companion portal. Its JSON lives only in the protected
// identity file; `deviceSecret` is registered for log redaction by whoever loads or saves it.
class CompanionDeviceIdentity {
public:
    static constexpr QStringView kDefaultPortalBaseUrl = u"https://darezazuruvo.app";

    struct Fields {
        QString deviceId{};
        QString hardwareFingerprintHash{};
        QString deviceSecret{};
        QString portalBaseUrl{}; // without trailing "/"
    };

    struct Changes {
        std::optional<QString> deviceId{};
        std::optional<QString> portalBaseUrl{};
    };

    explicit CompanionDeviceIdentity(Fields fields) : m_fields(std::move(fields)) {}

    // Each field is its member's text form; missing or null gives "" (the portal address: the default).
    static CompanionDeviceIdentity fromJson(const json::Json &object);
    json::Json toJson() const;
    // The fingerprint and the secret are always carried over.
    CompanionDeviceIdentity copyWith(const Changes &changes) const;

    const QString &deviceId() const { return m_fields.deviceId; }
    const QString &hardwareFingerprintHash() const { return m_fields.hardwareFingerprintHash; }
    const QString &deviceSecret() const { return m_fields.deviceSecret; }
    const QString &portalBaseUrl() const { return m_fields.portalBaseUrl; }
    const Fields &fields() const { return m_fields; }

private:
    Fields m_fields;
};

} // namespace nimbral
