/*
 * Computes where the stage's overlays go, from plain numbers and without state of its own. The
 * transport bar's height is estimated first; once a measured height is stored, bottomOffset() uses
 * the larger of the two. The caller owns the measured heights, and acceptMetricsReport() updates
 * them.
 */
#include "presentation/widgets/stage/stage_overlay_geometry.h"

#include "core/text/number_text.h"

#include <algorithm>
#include <cmath>

namespace nimbral::StageOverlayGeometry {
namespace {

constexpr double kTallStageHeight = 420;

struct Gaps {
    double aboveBar;
    double aboveBottomEdge;
};

// Gaps of the stage's size class that the estimate and the final placement share.
Gaps roomyGaps(double height) {
    return height >= kTallStageHeight ? Gaps{18, 32} : Gaps{12, 20};
}

// A height of 0 or less counts as not measured. After 60, a report of 60.4 is no change, 61 is.
bool reportChanged(double reported, double stored) {
    return reported > 0 && std::abs(reported - stored) > 0.5;
}

} // namespace

double stageWidth(double availableWidth) {
    return std::isfinite(availableWidth) ? availableWidth : 1280;
}

double stageHeight(double availableHeight) {
    return std::isfinite(availableHeight) ? availableHeight : 720;
}

double textScale(double platformScale) {
    return num::clamp(platformScale, 1.0, 1.5);
}

double subtitleClearance(double subtitleSize) {
    // Size 24 gives 62.4; sizes up to 20 stay at 52.
    return num::clamp(subtitleSize * 2.6, 52.0, 120.0);
}

bool clearanceChangeNeedsRelayout(double oldClearance, double newClearance) {
    // Negated so that a NaN on either side counts as a change.
    return !(std::abs(newClearance - oldClearance) < 0.01);
}

// The lift is a share of the picture's shown height, not the stage's: a 16:9 picture on a 1600 x
// 1200 stage is 900 high, so a 90 px bar gives 0.1, if maxLift allows it.
double subtitleLift(const SubtitleLiftInputs &in) {
    const double aspect = in.pictureAspect > 0 && std::isfinite(in.pictureAspect) ? in.pictureAspect : 16.0 / 9.0;
    const double shownHeight = std::min(in.stageHeight, in.stageWidth / aspect);
    if (!(in.barHeight > 0) || !(shownHeight > 0) || !std::isfinite(shownHeight)) return 0;
    return std::min(in.barHeight / shownHeight, in.maxLift);
}

double estimateTransportBarHeight(const TransportBarInputs &in) {
    double height = 19; // the bar's own insets and top border
    if (in.liveStripShown) height += 42 * num::clamp(in.textScale, 1.0, 1.3);
    if (in.onDemandPlayback) height += 52; // seek bar
    // At text scale 1, on-demand playback with a next episode needs 680: a 700 wide stage gives 19
    // + 52 + 40 = 111, a 600 wide one 19 + 52 + 82 = 153.
    const double fitWidth = (in.onDemandPlayback && in.hasPlayNextEpisode ? 680 : 560) * in.textScale;
    height += in.stageWidth >= fitWidth ? 40 : 82 * num::clamp(in.textScale, 1.0, 1.25);
    return height;
}

bool acceptMetricsReport(MeasuredHeights &heights, double transportBarHeight, double topBannerHeight) {
    // One real change accepts the whole report, so the other height is stored too, however small
    // its difference.
    if (!reportChanged(transportBarHeight, heights.transportBar) && !reportChanged(topBannerHeight, heights.topBanner))
        return false;
    if (transportBarHeight > 0) heights.transportBar = transportBarHeight;
    if (topBannerHeight > 0) heights.topBanner = topBannerHeight;
    return true;
}

double bottomOffset(const CardPlacementInputs &in) {
    if (in.pictureInPicture) return in.controlsShown ? 44 : 8;
    const Gaps gaps = roomyGaps(in.stageHeight);
    double offset = gaps.aboveBottomEdge;
    if (in.controlsShown) {
        double bar = in.transportBarEstimate;
        if (in.measured.transportBar > 0) bar = std::max(bar, in.measured.transportBar);
        offset = bar + gaps.aboveBar;
    }
    if (in.subtitlesActive) offset += in.subtitleClearance;
    return offset;
}

bool isCardCompact(const CardPlacementInputs &in) {
    if (in.pictureInPicture || in.stageHeight < kTallStageHeight) return true;
    const double bannerAllowance = in.controlsShown && in.topBannerShown ? in.measured.topBanner : 0;
    // At height 430 with an offset of 136 and a banner of 60, 234 remain: enough at text scale 1,
    // compact at 1.25, which needs 275.
    return in.stageHeight - bottomOffset(in) - bannerAllowance < 220 * in.textScale;
}

std::vector<CardPosition> placeCards(const StackMetrics &m, const std::vector<CardBox> &cards) {
    std::vector<CardPosition> placed;
    placed.reserve(cards.size());
    const double h = m.stageHeight;
    const double bottomEdge = m.controlsShown && m.transportBarHeight > 0 ? h - m.transportBarHeight : h;
    const double topInset = m.controlsShown && m.topBannerHeight > 0 ? m.topBannerHeight : 0;
    const bool tight = h < 280 || m.stageWidth < 460;
    const Gaps gaps = tight ? Gaps{6, 8} : roomyGaps(h);
    const double subtitleRoom = m.subtitlesActive ? m.subtitleClearance : 0;
    const double floor = topInset + (tight ? 4 : 8);

    for (const CardBox &card : cards) {
        double y = m.controlsShown ? bottomEdge - gaps.aboveBar : h - gaps.aboveBottomEdge;
        y -= subtitleRoom + card.height;
        const double lowest = m.controlsShown ? bottomEdge - (tight ? 4 : 10) : h - (tight ? 6 : 12);
        // The lower bound of 4 keeps the clamp's limits in order even when the card is taller than
        // the space.
        const double maxY = std::max(lowest - card.height, 4.0);
        // A card reaching into the banner moves down, but not past maxY. With floor 68 and maxY
        // 59, a card at 57 goes to 59.
        if (y < floor) y = std::min(floor, maxY);
        y = num::clamp(y, 4.0, maxY);
        const double x = num::clamp(card.x, 8.0, std::max(8.0, m.stageWidth - card.width - 8));
        placed.push_back({x, y});
    }
    return placed;
}

} // namespace nimbral::StageOverlayGeometry
