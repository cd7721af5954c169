#pragma once

#include "core/json/json.h"
#include "domain/models/ordered_map.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace nimbral {

// One channel element of an XMLTV feed.
class XmltvChannelDescriptor {
public:
    XmltvChannelDescriptor(QString id, QStringList displayNames, std::optional<QString> iconUrl);

    // Never fails on content: "id" and each display name are read as text forms, empty names dropped.
    static XmltvChannelDescriptor fromJson(const json::Json &object);
    json::Json toJson() const;

    const QString &id() const { return m_id; }
    const QStringList &displayNames() const { return m_displayNames; } // feed order, none empty
    const std::optional<QString> &iconUrl() const { return m_iconUrl; }

    // Lower-case id, a blank, then the lower-case display names joined with single blanks.
    QString searchKey() const;
    // The first display name, or the id when there is none.
    QString primaryDisplayName() const;

private:
    QString m_id;
    QStringList m_displayNames;
    std::optional<QString> m_iconUrl;
};

// Guide channel id -> descriptor, in feed order.
using XmltvChannelMap = OrderedMap<QString, XmltvChannelDescriptor>;
using XmltvChannelMapPtr = std::shared_ptr<const XmltvChannelMap>;

} // namespace nimbral
