#pragma once

#include "domain/models/catalog_display_values.h"
#include "domain/models/channel.h"
#include "domain/models/derived_once.h"

#include <QExplicitlySharedDataPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

// One movie of the catalogue. Immutable; the derived values are worked out at their first read, and any
// thread may read them.
class VodItem {
public:
    struct Fields {
        QString id{}; // unique within its document
        std::optional<QString> vodStreamId{};
        int64_t number = 0; // position in the source; breaks rating and year ties
        QString name{};
        QString streamUrl{};
        QString category{};
        std::optional<QString> posterUrl{};
        std::optional<QString> backdropUrl{};
        QString containerExtension{};
        std::optional<QString> rating{};      // as the source gives it ("7,5/10")
        std::optional<QString> releaseYear{}; // year or date text as the source gives it
        std::optional<QString> plot{};
        std::optional<QString> durationLabel{};
        std::optional<QString> genre{};
        bool isXtream = false;
        HttpHeaders httpHeaders{};
    };

    // The fields a playlist entry gives, for builders that read them out of a larger text: the views are
    // copied into the record, the QStrings (texts many records repeat) are shared as given.
    struct Parts {
        QStringView id{};
        int64_t number = 0;
        QStringView name{};
        QStringView streamUrl{};
        QString category{};
        std::optional<QStringView> posterUrl{};
        QString containerExtension{};
        bool isXtream = false;
        HttpHeadersPtr httpHeaders{}; // null: none
    };

    explicit VodItem(Fields fields);
    explicit VodItem(const Parts &parts);

    const QString &id() const { return m_id; }
    const std::optional<QString> &vodStreamId() const;
    int64_t number() const { return m_number; }
    // For a builder that makes the record before it knows the record's place in the list; only while the
    // builder holds the only reference.
    void setNumber(int64_t number) { m_number = number; }
    const QString &name() const { return m_name; }
    const QString &streamUrl() const { return m_streamUrl; }
    const QString &category() const { return m_category; }
    const std::optional<QString> &posterUrl() const { return m_posterUrl; }
    const std::optional<QString> &backdropUrl() const;
    const QString &containerExtension() const { return m_containerExtension; }
    const std::optional<QString> &rating() const;
    const std::optional<QString> &releaseYear() const;
    const std::optional<QString> &plot() const;
    const std::optional<QString> &durationLabel() const;
    const std::optional<QString> &genre() const;
    bool isXtream() const { return m_isXtream; }
    const HttpHeaders &httpHeaders() const;

    // The values below are derived at their first read; any thread may read them.
    const QString &normalizedName() const { return derived().normalizedName; }
    const QString &searchText() const { return derived().searchText; } // "<name> <category>", lower-cased
    const std::optional<double> &numericRating() const { return derived().numericRating; }
    const std::optional<int> &numericYear() const { return derived().numericYear; }
    const QString &displayTitle() const { return derived().displayTitle; }
    const QString &monogram() const { return derived().monogram; }
    const std::optional<QString> &formattedRating() const { return derived().formattedRating; }
    // The release year text as given when it is not blank (a full date stays a date), else the year
    // found in the name.
    const std::optional<QString> &displayYear() const;

    // Channel id "movie_" + id in the group "Movies • <category>", the category isolated; the raw name, not the
    // display title. Built for playback only and matched by its id, never stored.
    Channel toPlayableChannel() const;
    QString playableChannelId() const { return QStringLiteral("movie_") + m_id; }

private:
    // Fields an M3U movie lacks, kept out of line so they cost a pointer when absent. Request headers are not
    // among them: many M3U movies have some, shared with other entries.
    struct Rare : QSharedData {
        std::optional<QString> vodStreamId;
        std::optional<QString> backdropUrl;
        std::optional<QString> rating;
        std::optional<QString> releaseYear;
        std::optional<QString> plot;
        std::optional<QString> durationLabel;
        std::optional<QString> genre;
    };

    VodItem(const Parts &parts, QExplicitlySharedDataPointer<Rare> rare);
    static QExplicitlySharedDataPointer<Rare> rareOf(Fields &fields);
    const CatalogDisplayValues &derived() const;

    QString m_id;
    QString m_name;
    QString m_streamUrl;
    QString m_category;
    QString m_containerExtension;
    std::optional<QString> m_posterUrl;
    DerivedOnce<CatalogDisplayValues> m_derived;
    QExplicitlySharedDataPointer<const Rare> m_rare;
    HttpHeadersPtr m_httpHeaders; // null: none
    int64_t m_number = 0;
    bool m_isXtream = false;
};

using VodItemPtr = std::shared_ptr<const VodItem>;
using VodItemList = std::vector<VodItemPtr>;
using VodItemListPtr = std::shared_ptr<const VodItemList>;

} // namespace nimbral
