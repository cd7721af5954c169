#pragma once

#include <QString>
#include <chrono>

namespace nimbral {

// Which parts of the transport bar's row fit in the width inside the bar.
struct TransportWidthClasses {
    bool narrow = false;        // the row wraps and drops the volume slider
    bool medium = false;        // no volume readout, denser buttons, short slider
    bool compactTracks = false; // track buttons show only their icons
    bool wideNextEpisode = false;

    bool operator==(const TransportWidthClasses &) const = default;
};

// The text scale is clamped to 1.0 .. 1.5; a next episode asks for more room. Narrow is always medium too.
TransportWidthClasses transportWidthClasses(double width, double textScale, bool withNextEpisode);

// Whole seconds as "MM:SS", from one hour on "HH:MM:SS" (hours with at least two digits).
QString formatDuration(std::chrono::microseconds duration);

} // namespace nimbral
