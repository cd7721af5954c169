#pragma once

#include "presentation/dialogs/search/global_search_hit.h"

#include <vector>

namespace nimbral {

// The "All" list of a query: tier by tier (400, 300, 200, 100), the hits of that score alternating live,
// movie, series in each list's order; stops once 120 or more are listed after a complete round.
std::vector<GlobalSearchHit> interleaveHitsByScore(const std::vector<LiveChannelHit> &live,
                                                   const std::vector<MovieHit> &movies,
                                                   const std::vector<SeriesHit> &series);

// The "All" list of the browse lists: live, movie, series in turn; stops once 60 or more are listed after a
// complete round.
std::vector<GlobalSearchHit> interleaveHits(const std::vector<LiveChannelHit> &live,
                                            const std::vector<MovieHit> &movies, const std::vector<SeriesHit> &series);

} // namespace nimbral
