#pragma once

#include "domain/models/continue_watching_entry.h"
#include "domain/models/series_details.h"
#include "presentation/widgets/details/cast_section_rules.h"
#include "presentation/widgets/details/details_hero_state.h"

#include <QString>
#include <optional>
#include <vector>

namespace nimbral {

class AppLocalizations;

// What the series' page is built from, read from the controller on every rebuild.
struct SeriesDetailsFacts {
    SeriesItemPtr series; // required
    std::optional<SeriesDetails> details;
    bool isLoadingDetails = false;
    std::optional<QString> detailsError;
    int selectedSeasonIndex = 0;
    std::optional<ContinueWatchingEntry> progress; // the series' latest saved episode
    bool isFavorite = false;
    std::optional<QString> playingChannelId;
};

namespace SeriesDetailsRules {

// The season shown: 0 without seasons, else the index clamped into the list.
int clampedSeasonIndex(int index, size_t seasonCount);

struct TargetEpisodes {
    std::optional<SeriesEpisode> target;          // what the hero plays and starts over
    std::optional<SeriesEpisode> progressEpisode; // the last listed episode of the saved entry
};
// The saved entry's episode when it is listed; else the selected season's first episode; else the series'
// first; else none.
TargetEpisodes targetEpisodes(const std::vector<SeriesSeason> &seasons, int selectedIndex,
                              const std::optional<ContinueWatchingEntry> &progress);

// An episode plays under its own id or "series_ep_" + its id.
bool isEpisodePlaying(const SeriesEpisode &episode, const std::optional<QString> &playingChannelId);
bool anyEpisodePlaying(const std::vector<SeriesSeason> &seasons, const std::optional<QString> &playingChannelId);

// The season's entry in the drop-down: its name (or "Specials", or "Season N") with its episode count.
QString seasonOptionLabel(const SeriesSeason &season, const AppLocalizations &l10n);

// "2 Seasons • 6 Episodes" with details that list seasons; none otherwise.
std::optional<QString> seasonSummary(const std::optional<SeriesDetails> &details, const AppLocalizations &l10n);

// The details' plot when it is not blank, else the series' own.
std::optional<QString> plot(const std::optional<SeriesDetails> &details, const SeriesItem &series);

// The season's overview, trimmed, when it says something the plot does not; "" otherwise.
QString visibleOverview(const SeriesSeason &season, const std::optional<QString> &plot);

// What shows below the cast section, the first that applies.
enum class Body { loading, error, noSeasons, season };
Body body(bool isLoading, const std::optional<QString> &error, size_t seasonCount);

// The hero's values without its actions: the page adds those. The primary label is left empty when the
// hero has no primary button.
DetailsHeroInputs heroInputs(const SeriesDetailsFacts &facts, const TargetEpisodes &targets,
                             const AppLocalizations &l10n);

// The cast section's values without the photo lookup; the specs of the target episode stand in for the
// series' own.
CastSectionInputs castInputs(const SeriesDetailsFacts &facts, const TargetEpisodes &targets);

} // namespace SeriesDetailsRules
} // namespace nimbral
