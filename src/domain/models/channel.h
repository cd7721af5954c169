#pragma once

#include "domain/models/derived_once.h"
#include "domain/models/ordered_map.h"

#include <QExplicitlySharedDataPointer>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

// Request headers that the player sends with a stream, in the order the source gave them.
using HttpHeaders = OrderedMap<QString, QString>;
using HttpHeadersPtr = std::shared_ptr<const HttpHeaders>;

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

    // The same fields for builders that read them out of a larger text, such as a playlist parser: the
    // views are copied into the record, the group (a text many records repeat) is shared as given.
    struct Parts {
        QStringView id{};
        int64_t number = 0;
        QStringView name{};
        QStringView streamUrl{};
        QString group{};
        std::optional<QStringView> logoUrl{};
        std::optional<QStringView> tvgId{};
        std::optional<QStringView> tvgName{};
        std::optional<QStringView> language{};
        std::optional<QStringView> country{};
        HttpHeadersPtr httpHeaders{}; // null: none
        bool isSynthetic = false;
    };

    explicit Channel(Fields fields);
    explicit Channel(const Parts &parts);

    const QString &id() const { return m_id; }
    int64_t number() const { return m_number; }
    // For a builder that makes the record before it knows the record's place in the list; only while the
    // builder holds the only reference.
    void setNumber(int64_t number) { m_number = number; }
    const QString &name() const { return m_name; }
    const QString &streamUrl() const { return m_streamUrl; }
    const QString &group() const { return m_group; }
    const std::optional<QString> &logoUrl() const { return m_logoUrl; }
    const std::optional<QString> &tvgId() const { return m_tvgId; }
    const std::optional<QString> &tvgName() const { return m_tvgName; }
    const std::optional<QString> &language() const;
    const std::optional<QString> &country() const;
    const HttpHeaders &httpHeaders() const;
    bool isSynthetic() const { return m_rare && m_rare->isSynthetic; }

    // Derived at the first read; any thread may read them.
    const QString &normalizedName() const { return derived().normalizedName; }
    const QString &searchText() const { return derived().searchText; }
    const QString &monogram() const { return derived().monogram; }

    // Initials shown when no logo loads; also used for movie and series tiles. Never empty.
    static QString buildMonogram(QStringView text);

private:
    // Fields most channels lack, kept out of line so they cost a pointer when absent. Request headers are not
    // among them: many M3U channels have some, shared with other entries.
    struct Rare : QSharedData {
        std::optional<QString> language;
        std::optional<QString> country;
        bool isSynthetic = false;
    };

    QString m_id;
    QString m_name;
    QString m_streamUrl;
    QString m_group;
    std::optional<QString> m_logoUrl;
    std::optional<QString> m_tvgId;
    std::optional<QString> m_tvgName;
    struct Derived {
        QString normalizedName;
        QString searchText;
        QString monogram;
    };
    const Derived &derived() const;

    DerivedOnce<Derived> m_derived;
    QExplicitlySharedDataPointer<const Rare> m_rare;
    HttpHeadersPtr m_httpHeaders; // null: none
    int64_t m_number = 0;
};

using ChannelPtr = std::shared_ptr<const Channel>;
using ChannelList = std::vector<ChannelPtr>;
using ChannelListPtr = std::shared_ptr<const ChannelList>;

} // namespace nimbral
