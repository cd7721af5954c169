#pragma once

#include "domain/models/continue_watching_entry.h"

#include <QString>

namespace nimbral {

class AppLocalizations;

// What one card of the continue-watching shelf shows of its entry.
struct ContinueWatchingCard {
    QString key;
    QString heading;
    QString subtitle;
    QString badge; // empty without an episode badge
    QString summary;
    double progress = 0;
    bool isEpisode = false;
    QString posterSource; // an image://art source, or "" for the fallback

    bool operator==(const ContinueWatchingCard &) const = default;
};

// Decode width of the shelf's posters, in pixels.
inline constexpr int kShelfPosterDecodeWidth = 260;

ContinueWatchingCard continueWatchingCard(const ContinueWatchingEntry &entry, const AppLocalizations &l10n);

} // namespace nimbral
