#pragma once

#include <optional>

namespace nimbral::CastRowGeometry {

inline constexpr double kPortraitDiameter = 80;
inline constexpr double kItemWidth = 104;
inline constexpr double kItemSpacing = 16;
// The side margins of the section's content, both together.
inline constexpr double kSideMargins = 64;
inline constexpr double kArrowStep = 360;

// The width the row may use: the content's width, or the window's less the margins when unbounded.
double availableWidth(std::optional<double> contentWidth, double windowWidth);

// n items with their gaps.
double naturalWidth(int portraits);
// The row needs scrolling; two pixels of slack absorb rounding.
bool overflows(int portraits, double availableWidth);

struct Arrows {
    bool shown = false;
    bool previousEnabled = false;
    bool nextEnabled = false;
    bool operator==(const Arrows &) const = default;
};

// Before the row is measured the previous arrow is off and the next one follows the overflow; after, the
// measured flags decide.
Arrows arrows(int portraits, bool overflow, bool metricsKnown, bool canScrollBack, bool canScrollForward);

struct ScrollFlags {
    bool back = false;
    bool forward = false;
    bool operator==(const ScrollFlags &) const = default;
};

// More than 2 px from either end counts as room to scroll.
ScrollFlags scrollFlags(double offset, double maxOffset);

// Where a wheel moves the row: the delta along its dominant axis (vertical on a tie) added to the offset and
// clamped; none when the row cannot scroll or would move by 0.5 px or less.
std::optional<double> wheelTarget(double offset, double maxOffset, double dx, double dy);

// Where an arrow sends the row: one step towards the end (forward) or the start, clamped; none when the
// row cannot scroll.
std::optional<double> arrowTarget(double offset, double maxOffset, bool forward);

// The last item that shows, at least in part, in a viewport of that width scrolled `offset` from the row's
// start; -1 for none.
int lastVisibleItem(double offset, double viewportWidth);

// How many portraits a viewport of that width shows, at least in part, from the row's start; a row shows one at
// least.
int portraitsShown(double viewportWidth);

// The label area (58 with any character line, else 42) at the text scale, plus the photo's 90.
double rowHeight(bool anyCharacter, double textScale);

// round(ratio × 80) kept within 120..240; a ratio of 0 or less counts as 1.
int photoDecodeWidth(double devicePixelRatio);

} // namespace nimbral::CastRowGeometry
