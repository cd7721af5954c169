#pragma once

#include <QString>
#include <QStringView>

namespace nimbral {

// When an image view may fetch its artwork, and how its drawn placeholder is sized.
namespace ArtworkPolicy {

// Decode width of channel logos, in pixels.
inline constexpr int kLogoDecodeWidth = 76;

// True when the view may load the address now: it is not empty, a logo is not of a synthetic channel, it
// does not point into the benchmark's placeholder domain, and the list is not being flung.
bool shouldLoad(QStringView address, bool synthetic, bool deferring);

// The address lies in the benchmark's placeholder domain, which names no real host.
bool isPlaceholderDomain(QStringView address);

enum class PlaceholderClass { small, medium, large };

// Large from a decode width of 380, small up to 260, medium between.
PlaceholderClass placeholderClass(int cacheWidth);

struct PlaceholderMetrics {
    double inset = 0;
    double discDiameter = 0;
    double monogramFontSize = 0;
    double titleFontSize = 0;
    double subtitleFontSize = 0;
};

PlaceholderMetrics placeholderMetrics(PlaceholderClass sizeClass);

} // namespace ArtworkPolicy
} // namespace nimbral
