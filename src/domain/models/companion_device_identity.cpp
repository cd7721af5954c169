/*
 * Converts the device identity between its fields and JSON, and makes changed copies of it. toJson
 * and fromJson must use the same four keys: a key renamed on one side only would read back as ""
 * or the default address, with no error.
 */
#include "domain/models/companion_device_identity.h"

namespace nimbral {

CompanionDeviceIdentity CompanionDeviceIdentity::fromJson(const json::Json &object) {
    Fields f;
    f.deviceId = json::textForm(object, "deviceId").value_or(QString());
    f.hardwareFingerprintHash = json::textForm(object, "hardwareFingerprintHash").value_or(QString());
    f.deviceSecret = json::textForm(object, "deviceSecret").value_or(QString());
    f.portalBaseUrl = json::textForm(object, "portalBaseUrl").value_or(kDefaultPortalBaseUrl.toString());
    return CompanionDeviceIdentity(std::move(f));
}

json::Json CompanionDeviceIdentity::toJson() const {
    json::Json object = json::Json::object();
    object["deviceId"] = json::fromText(m_fields.deviceId);
    object["hardwareFingerprintHash"] = json::fromText(m_fields.hardwareFingerprintHash);
    object["deviceSecret"] = json::fromText(m_fields.deviceSecret);
    object["portalBaseUrl"] = json::fromText(m_fields.portalBaseUrl);
    return object;
}

// Works on a copy, so this object stays unchanged. An unset change keeps the old value, while a
// set but empty string does replace it.
CompanionDeviceIdentity CompanionDeviceIdentity::copyWith(const Changes &changes) const {
    Fields f = m_fields;
    if (changes.deviceId) f.deviceId = *changes.deviceId;
    if (changes.portalBaseUrl) f.portalBaseUrl = *changes.portalBaseUrl;
    return CompanionDeviceIdentity(std::move(f));
}

} // namespace nimbral
