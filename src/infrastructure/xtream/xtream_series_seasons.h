#pragma once

#include "core/json/json.h"
#include "core/text/intake_cuts.h"
#include "domain/models/media_technical_specs.h"
#include "domain/models/series_episode.h"
#include "domain/models/series_season.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace nimbral {

// Builds the seasons of an Xtream "get_series_info" reply: ordered and named seasons, each with its episodes,
// their stream addresses, artwork and technical facts. Pure and lenient: members of the wrong type are
// skipped and a season or an episode that cannot be built is left out; nothing here fails.
class XtreamSeriesSeasons {
public:
    // Ordinary seasons by number; season 0 and "specials" (any case) rank 9000, any other key 9999.
    static int64_t seasonSortRank(QStringView key);

    // The seasons of `reply` in display order. `username` and `password` are trimmed and not yet encoded;
    // `seriesPosterUrl` is the poster the details page shows, so episodes never repeat it as their own art.
    // Texts are cut to the figures of outside_data_bounds.h, artwork past its address bound is none, and an
    // episode whose stream address would pass that bound is left out; `cuts`, when given, counts what went.
    static std::vector<SeriesSeason> buildSeasons(const json::Json &reply, QStringView baseAddress,
                                                  QStringView username, QStringView password,
                                                  const std::optional<QString> &seriesPosterUrl,
                                                  text::IntakeCuts *cuts = nullptr);

    // The episodes of one season's array, in order, without elements lacking an id or repeating one.
    // `baseAddress` has no trailing "/"; the credentials are already percent-encoded.
    static SeriesEpisodeList _parseEpisodeList(QStringView baseAddress, QStringView encodedPassword,
                                               QStringView encodedUsername, const json::Json &episodes,
                                               std::optional<int64_t> seasonNumber,
                                               const std::optional<QString> &seasonCoverUrl,
                                               const std::optional<QString> &seriesPosterUrl,
                                               text::IntakeCuts *cuts = nullptr);

    // The facts of the first episode, in season order, that has a resolution, video codec or audio badge.
    static std::optional<MediaTechnicalSpecs> technicalSpecsFromEpisodes(const std::vector<SeriesSeason> &seasons);
};

} // namespace nimbral
