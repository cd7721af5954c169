#pragma once

#include "domain/models/continue_watching_entry.h"
#include "domain/models/vod_details.h"
#include "domain/playback/playback_snapshot.h"
#include "presentation/widgets/details/cast_section_rules.h"
#include "presentation/widgets/details/details_hero_state.h"

#include <optional>

namespace nimbral {

class AppLocalizations;

// What the movie's page is built from, read from the controller on every rebuild.
struct MovieDetailsFacts {
    VodItemPtr movie; // required
    std::optional<VodDetails> details;
    bool isLoadingDetails = false;
    std::optional<QString> detailsError;
    std::optional<ContinueWatchingEntry> progress;
    bool isFavorite = false;
    // The playing channel's id and the engine's video facts.
    std::optional<QString> playingChannelId;
    std::optional<int64_t> videoWidth;
    std::optional<int64_t> videoHeight;
    std::optional<QString> videoCodec;
};

namespace MovieDetailsRules {

// The provider's specs when they are verified; else, while this movie plays with a known picture width,
// the stream's size and codec with the movie's container; else whatever the container alone gives.
std::optional<MediaTechnicalSpecs> technicalSpecs(const MovieDetailsFacts &facts);

// The hero's values without its actions: the page adds those.
DetailsHeroInputs heroInputs(const MovieDetailsFacts &facts, const AppLocalizations &l10n);

// The cast section's values without the photo lookup.
CastSectionInputs castInputs(const MovieDetailsFacts &facts);

} // namespace MovieDetailsRules
} // namespace nimbral
