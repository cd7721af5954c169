/*
 * Carries a guide channel between JSON and memory and gives the texts used to search and show it.
 * toJson() writes the same three members that fromJson() reads.
 */
#include "domain/models/xmltv_channel_descriptor.h"

#include "core/text/text.h"

namespace nimbral {

XmltvChannelDescriptor::XmltvChannelDescriptor(QString id, QStringList displayNames, std::optional<QString> iconUrl)
    : m_id(std::move(id)), m_displayNames(std::move(displayNames)), m_iconUrl(std::move(iconUrl)) {}

XmltvChannelDescriptor XmltvChannelDescriptor::fromJson(const json::Json &object) {
    QStringList names;
    // A missing or non-array "displayNames" leaves the list empty, and primaryDisplayName() then
    // answers with the id.
    if (const json::Json *entries = json::member(object, "displayNames"); entries && entries->is_array()) {
        for (const json::Json &entry : *entries) {
            const std::optional<QString> name = json::textForm(entry);
            if (name && !name->isEmpty()) names.append(*name);
        }
    }
    // A missing id becomes an empty string, while a missing icon stays none.
    return XmltvChannelDescriptor(json::textForm(object, "id").value_or(QString()), std::move(names),
                                  json::textForm(object, "iconUrl"));
}

json::Json XmltvChannelDescriptor::toJson() const {
    json::Json object = json::Json::object();
    object["id"] = json::fromText(m_id);
    json::Json names = json::Json::array();
    for (const QString &name : m_displayNames)
        names.push_back(json::fromText(name));
    object["displayNames"] = std::move(names);
    object["iconUrl"] = json::fromOptionalText(m_iconUrl);
    return object;
}

QString XmltvChannelDescriptor::searchKey() const {
    // Id "BBC1" with names "BBC One" and "BBC 1" gives "bbc1 bbc one bbc 1".
    return text::toLower(m_id) + u' ' + text::toLower(m_displayNames.join(u' '));
}

QString XmltvChannelDescriptor::primaryDisplayName() const {
    return m_displayNames.isEmpty() ? m_id : m_displayNames.first();
}

} // namespace nimbral
