#pragma once

#include "domain/models/series_episode.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

// One season of a series with its episodes in display order. Immutable.
class SeriesSeason {
public:
    struct Fields {
        std::optional<int64_t> seasonNumber{}; // none for episodes without a season; 0 for specials
        QString name{};                        // "Season 2", "Specials", … chosen by the builder
        std::optional<QString> overview{};
        std::optional<QString> coverUrl{};
        SeriesEpisodeListPtr episodes{}; // null means none
    };

    explicit SeriesSeason(Fields fields);

    const std::optional<int64_t> &seasonNumber() const { return m_fields.seasonNumber; }
    const QString &name() const { return m_fields.name; }
    const std::optional<QString> &overview() const { return m_fields.overview; }
    const std::optional<QString> &coverUrl() const { return m_fields.coverUrl; }
    const SeriesEpisodeList &episodes() const { return *m_fields.episodes; }
    const SeriesEpisodeListPtr &sharedEpisodes() const { return m_fields.episodes; }

private:
    Fields m_fields;
};

} // namespace nimbral
