#pragma once

#include "domain/models/ordered_map.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

// Request headers that the player sends with a stream, in the order the source gave them.
using HttpHeaders = OrderedMap<QString, QString>;

// One live channel, and the one unit the player opens: movies and episodes become channels first.
// Immutable; identity is the object (no value equality), lookups go by id.
class Channel {
public:
    struct Fields {
        QString id{};
        int64_t number = 0;
        QString name{};
        QString streamUrl{};
        QString group{};
        std::optional<QString> logoUrl{};
        std::optional<QString> tvgId{};
        std::optional<QString> tvgName{};
        std::optional<QString> language{};
        std::optional<QString> country{};
        HttpHeaders httpHeaders{};
        bool isSynthetic = false;
    };

    explicit Channel(Fields fields);

    const QString &id() const { return m_fields.id; }
    int64_t number() const { return m_fields.number; }
    const QString &name() const { return m_fields.name; }
    const QString &streamUrl() const { return m_fields.streamUrl; }
    const QString &group() const { return m_fields.group; }
    const std::optional<QString> &logoUrl() const { return m_fields.logoUrl; }
    const std::optional<QString> &tvgId() const { return m_fields.tvgId; }
    const std::optional<QString> &tvgName() const { return m_fields.tvgName; }
    const std::optional<QString> &language() const { return m_fields.language; }
    const std::optional<QString> &country() const { return m_fields.country; }
    const HttpHeaders &httpHeaders() const { return m_fields.httpHeaders; }
    bool isSynthetic() const { return m_fields.isSynthetic; }

    const QString &normalizedName() const { return m_normalizedName; }
    const QString &searchText() const { return m_searchText; }
    // Computed in the constructor so any thread may read it.
    const QString &monogram() const { return m_monogram; }

    // Initials shown when no logo loads; also used for movie and series tiles. Never empty.
    static QString buildMonogram(QStringView text);

private:
    Fields m_fields;
    QString m_normalizedName;
    QString m_searchText;
    QString m_monogram;
};

using ChannelPtr = std::shared_ptr<const Channel>;
using ChannelList = std::vector<ChannelPtr>;
using ChannelListPtr = std::shared_ptr<const ChannelList>;

} // namespace nimbral
