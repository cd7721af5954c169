#pragma once

#include <QString>
#include <cstddef>

namespace nimbral {

class AppLocalizations;

// What the Playback page is built from, read from the controller.
struct PlaybackPageInputs {
    bool hardwareDecoding = true;
    bool autoPlayNextEpisode = true;
    bool autoRetry = true;
    double volume = 100;
    bool muted = false;
    bool parentalActive = false;
    bool sessionUnlocked = false;
    bool blockAdult = true;
    std::size_t lockedCategoryCount = 0;
    bool hasSavedPipBounds = false;
};

struct PlaybackPageState {
    bool hardwareDecoding = true;
    bool autoPlayNextEpisode = true;
    bool autoRetry = true;
    double sliderValue = 0;
    QString volumeText;
    bool muted = false;
    QString muteLabel;
    bool parentalActive = false;
    bool sessionUnlocked = false;
    bool blockAdult = true;
    // Empty without manual locks.
    QString lockCountText;
    bool showsPipCard = false;

    bool operator==(const PlaybackPageState &) const = default;
};

PlaybackPageState computePlaybackPage(const PlaybackPageInputs &inputs, const AppLocalizations &l10n);

// The volume as a whole number, halves away from zero, and "%".
QString volumePercentText(double volume);

} // namespace nimbral
