#pragma once

#include "domain/models/channel.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_item.h"

#include <variant>

namespace nimbral {

// A ranked match of the global search. The record is the document's own object, never a copy; the score is
// 400 (name equals the query), 300 (name starts with it), 200 (name contains it) or 100 (found elsewhere).
struct LiveChannelHit {
    ChannelPtr item;
    int score = 0;
    bool operator==(const LiveChannelHit &) const = default;
};

struct MovieHit {
    VodItemPtr item;
    int score = 0;
    bool operator==(const MovieHit &) const = default;
};

struct SeriesHit {
    SeriesItemPtr item;
    int score = 0;
    bool operator==(const SeriesHit &) const = default;
};

// The alternative held is the kind of the hit (badge, control key, activation).
using GlobalSearchHit = std::variant<LiveChannelHit, MovieHit, SeriesHit>;

inline int scoreOf(const GlobalSearchHit &hit) {
    return std::visit([](const auto &kindHit) { return kindHit.score; }, hit);
}

} // namespace nimbral
