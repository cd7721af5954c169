#pragma once

#include "domain/models/series_episode.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

// One series of the catalogue. Immutable; every derived value is computed in the constructor, so any
// thread may read it.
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

    const QString &id() const { return m_fields.id; }
    const QString &seriesId() const { return m_fields.seriesId; }
    int64_t number() const { return m_fields.number; }
    const QString &name() const { return m_fields.name; }
    const QString &category() const { return m_fields.category; }
    const std::optional<QString> &posterUrl() const { return m_fields.posterUrl; }
    const std::optional<QString> &backdropUrl() const { return m_fields.backdropUrl; }
    const std::optional<QString> &plot() const { return m_fields.plot; }
    const std::optional<QString> &genre() const { return m_fields.genre; }
    const std::optional<QString> &releaseDate() const { return m_fields.releaseDate; }
    const std::optional<QString> &rating() const { return m_fields.rating; }
    bool isXtream() const { return m_fields.isXtream; }
    const SeriesEpisodeList &m3uEpisodes() const { return *m_fields.m3uEpisodes; }
    const SeriesEpisodeListPtr &sharedM3uEpisodes() const { return m_fields.m3uEpisodes; }

    const QString &normalizedName() const { return m_normalizedName; }
    // "<name> <category> <genre>", lower-cased; both spaces stay when there is no genre.
    const QString &searchText() const { return m_searchText; }
    const std::optional<double> &numericRating() const { return m_numericRating; }
    const std::optional<int> &numericYear() const { return m_numericYear; }
    const QString &displayTitle() const { return m_displayTitle; }
    const QString &monogram() const { return m_monogram; }
    const std::optional<QString> &formattedRating() const { return m_formattedRating; }
    // Only the year: a raw release date is never shown as the year.
    const std::optional<QString> &displayYear() const { return m_displayYear; }

private:
    Fields m_fields;
    QString m_normalizedName;
    QString m_searchText;
    std::optional<double> m_numericRating;
    std::optional<int> m_numericYear;
    QString m_displayTitle;
    QString m_monogram;
    std::optional<QString> m_formattedRating;
    std::optional<QString> m_displayYear;
};

using SeriesItemPtr = std::shared_ptr<const SeriesItem>;
using SeriesItemList = std::vector<SeriesItemPtr>;
using SeriesItemListPtr = std::shared_ptr<const SeriesItemList>;

} // namespace nimbral
