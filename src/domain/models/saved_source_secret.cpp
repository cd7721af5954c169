/*
 * Moves a source's addresses and login between JSON, the in-memory record and Xtream credentials.
 * fromJson and toJson share the same six key names, so a key changed in one must change in the
 * other or its value is lost at the next load. copyWith and toXtreamCredentials work on copies and
 * leave the record as it was.
 */
#include "domain/models/saved_source_secret.h"

#include "core/text/text.h"

namespace nimbral {

SavedSourceSecret SavedSourceSecret::fromJson(const json::Json &object) {
    Fields f;
    f.sourceId = json::textForm(object, "sourceId").value_or(QString());
    f.xtreamServerUrl = json::textForm(object, "xtreamServerUrl");
    f.xtreamUsername = json::textForm(object, "xtreamUsername");
    f.xtreamPassword = json::textForm(object, "xtreamPassword");
    f.remoteM3uUrl = json::textForm(object, "remoteM3uUrl");
    f.xmltvUrl = json::textForm(object, "xmltvUrl");
    return SavedSourceSecret(std::move(f));
}

json::Json SavedSourceSecret::toJson() const {
    json::Json object = json::Json::object();
    object["sourceId"] = json::fromText(m_fields.sourceId);
    object["xtreamServerUrl"] = json::fromOptionalText(m_fields.xtreamServerUrl);
    object["xtreamUsername"] = json::fromOptionalText(m_fields.xtreamUsername);
    object["xtreamPassword"] = json::fromOptionalText(m_fields.xtreamPassword);
    object["remoteM3uUrl"] = json::fromOptionalText(m_fields.remoteM3uUrl);
    object["xmltvUrl"] = json::fromOptionalText(m_fields.xmltvUrl);
    return object;
}

SavedSourceSecret SavedSourceSecret::copyWith(const Changes &changes) const {
    Fields f = m_fields;
    // The clear flag is needed because an absent xmltvUrl in the changes already means "keep the
    // present one".
    if (changes.clearXmltvUrl) {
        f.xmltvUrl.reset();
    } else if (changes.xmltvUrl) {
        f.xmltvUrl = changes.xmltvUrl;
    }
    return SavedSourceSecret(std::move(f));
}

std::optional<XtreamCredentials> SavedSourceSecret::toXtreamCredentials(XtreamStreamFormat preferredFormat) const {
    if (!m_fields.xtreamServerUrl || !m_fields.xtreamUsername || !m_fields.xtreamPassword) return std::nullopt;
    // Just the address is trimmed: a blank one becomes empty and is refused below, while spaces in
    // the user name or password count as part of them.
    const QString server = text::trim(*m_fields.xtreamServerUrl);
    if (server.isEmpty() || m_fields.xtreamUsername->isEmpty() || m_fields.xtreamPassword->isEmpty()) {
        return std::nullopt;
    }
    return XtreamCredentials{server, *m_fields.xtreamUsername, *m_fields.xtreamPassword, preferredFormat};
}

} // namespace nimbral
