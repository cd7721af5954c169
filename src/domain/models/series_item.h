#pragma once

#include "domain/models/catalog_display_values.h"
#include "domain/models/derived_once.h"
#include "domain/models/series_episode.h"

#include <QExplicitlySharedDataPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

// One series of the catalogue. Immutable; the derived values are worked out at their first read, and any
// thread may read them.
class SeriesItem {
public:
    struct Fields {
        QString id{};
        QString seriesId{}; // the provider's id for the details request; other sources their own key or ""
        int64_t number = 0;
        QString name{};
        QString category{};
        std::optional<QString> posterUrl{};
        std::optional<QString> backdropUrl{};
        std::optional<QString> plot{};
        std::optional<QString> genre{};
        std::optional<QString> releaseDate{};
        std::optional<QString> rating{};
        bool isXtream = false;
        // Episodes of an M3U series; Xtream series get theirs from the details request. Null means none.
        SeriesEpisodeListPtr m3uEpisodes{};
    };

    explicit SeriesItem(Fields fields);

    const QString &id() const { return m_id; }
    const QString &seriesId() const { return m_seriesId; }
    int64_t number() const { return m_number; }
    const QString &name() const { return m_name; }
    const QString &category() const { return m_category; }
    const std::optional<QString> &posterUrl() const { return m_posterUrl; }
    const std::optional<QString> &backdropUrl() const;
    const std::optional<QString> &plot() const;
    const std::optional<QString> &genre() const;
    const std::optional<QString> &releaseDate() const;
    const std::optional<QString> &rating() const;
    bool isXtream() const { return m_isXtream; }
    const SeriesEpisodeList &m3uEpisodes() const { return *m_m3uEpisodes; }
    const SeriesEpisodeListPtr &sharedM3uEpisodes() const { return m_m3uEpisodes; }

    const QString &normalizedName() const { return derived().normalizedName; }
    // "<name> <category> <genre>", lower-cased; both spaces stay when there is no genre.
    const QString &searchText() const { return derived().searchText; }
    const std::optional<double> &numericRating() const { return derived().numericRating; }
    const std::optional<int> &numericYear() const { return derived().numericYear; }
    const QString &displayTitle() const { return derived().displayTitle; }
    const QString &monogram() const { return derived().monogram; }
    const std::optional<QString> &formattedRating() const { return derived().formattedRating; }
    // Only the year: a raw release date is never shown as the year.
    const std::optional<QString> &displayYear() const;

private:
    // Fields an M3U series lacks, kept out of line so they cost a pointer when absent.
    struct Rare : QSharedData {
        std::optional<QString> backdropUrl;
        std::optional<QString> plot;
        std::optional<QString> genre;
        std::optional<QString> releaseDate;
        std::optional<QString> rating;
    };

    const CatalogDisplayValues &derived() const;

    QString m_id;
    QString m_seriesId;
    QString m_name;
    QString m_category;
    std::optional<QString> m_posterUrl;
    SeriesEpisodeListPtr m_m3uEpisodes;
    DerivedOnce<CatalogDisplayValues> m_derived;
    QExplicitlySharedDataPointer<const Rare> m_rare;
    int64_t m_number = 0;
    bool m_isXtream = false;
};

using SeriesItemPtr = std::shared_ptr<const SeriesItem>;
using SeriesItemList = std::vector<SeriesItemPtr>;
using SeriesItemListPtr = std::shared_ptr<const SeriesItemList>;

} // namespace nimbral
