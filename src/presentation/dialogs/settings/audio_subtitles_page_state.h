#pragma once

#include "domain/playback/playback_snapshot.h"

#include <QString>
#include <QStringView>
#include <array>

namespace nimbral {

// A subtitle size chip: its fixed label and the size it stores.
struct SubtitleSizePreset {
    QStringView label;
    double size;
};

inline constexpr double kMinSubtitleSize = 14;
inline constexpr double kMaxSubtitleSize = 48;
inline constexpr int kSubtitleSizeSteps = 17;

// "Small" 18, "Normal" 24, "Large" 32.
const std::array<SubtitleSizePreset, 3> &subtitleSizePresets();

// The subtitle size card for a stored size.
struct SubtitleSizeView {
    double size = 24;  // clamped to 14..48, what the slider shows
    QString valueText; // the size rounded, halves away from zero, and " px"
    std::array<bool, 3> presetSelected{};
    double previewFontSize = 16.32;

    bool operator==(const SubtitleSizeView &) const = default;
};

SubtitleSizeView subtitleSizeView(double storedSize);

// The current stream's tracks card; shown only while a channel is active.
struct CurrentTracksCard {
    bool shown = false;
    QString summary; // fixed English
    bool audioButtonEnabled = false;
    bool subtitleButtonEnabled = false;

    bool operator==(const CurrentTracksCard &) const = default;
};

// `current` decides whether a channel is active; the tracks come from `playback`.
CurrentTracksCard currentTracksCard(const PlaybackSnapshot &current, const PlaybackSnapshot &playback);

} // namespace nimbral
