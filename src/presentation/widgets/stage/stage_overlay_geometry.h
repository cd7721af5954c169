#pragma once

#include <vector>

namespace nimbral::StageOverlayGeometry {

// Stage size in logical pixels; an unbounded or undefined extent counts as 1280 × 720.
double stageWidth(double availableWidth);
double stageHeight(double availableHeight);
// The platform text scale, limited to 1.0–1.5.
double textScale(double platformScale);
// Room kept free below the cards for subtitles of the given size.
double subtitleClearance(double subtitleSize);
// Whether a new clearance moves the cards at all.
bool clearanceChangeNeedsRelayout(double oldClearance, double newClearance);

struct SubtitleLiftInputs {
    double barHeight = 0; // of the bar over the stage's bottom; 0 without one
    double stageWidth = 1280;
    double stageHeight = 720;
    double pictureAspect = 0; // width over height of the picture; 0 when unknown
    double maxLift = 0.4;
};
// The share of the shown picture's height that subtitles rise by to stand above the bar: libmpv measures
// subtitle margins against the picture as fitted into the stage, not against the stage. A picture of unknown
// shape counts as 16:9. None without a bar or a stage, at most `maxLift`.
double subtitleLift(const SubtitleLiftInputs &in);

struct TransportBarInputs {
    bool liveStripShown = false;
    bool onDemandPlayback = false;
    bool hasPlayNextEpisode = false;
    double stageWidth = 1280;
    double textScale = 1; // already limited by textScale()
};
// The bar's height before it has been laid out.
double estimateTransportBarHeight(const TransportBarInputs &in);

// Heights reported by the last layout; they start at 0 and 48 and are only replaced by positive reports.
struct MeasuredHeights {
    double transportBar = 0;
    double topBanner = 48;
};

// Stores a layout's report; true when the stage must recompute once after the current frame. A height counts
// only when it is positive and more than 0.5 away from the stored one, which keeps the loop from oscillating.
bool acceptMetricsReport(MeasuredHeights &heights, double transportBarHeight, double topBannerHeight);

struct CardPlacementInputs {
    bool pictureInPicture = false;
    bool controlsShown = false;
    bool topBannerShown = false;
    bool subtitlesActive = false; // never in picture-in-picture
    double stageHeight = 720;
    double textScale = 1;
    double subtitleClearance = 52;
    double transportBarEstimate = 0;
    MeasuredHeights measured;
};
// Distance of the cards from the stage's bottom edge.
double bottomOffset(const CardPlacementInputs &in);
// Whether the up-next and countdown cards take their compact form.
bool isCardCompact(const CardPlacementInputs &in);

// What the layout pass measured, and each card as the plain stack placed it.
struct CardBox {
    double x = 0;
    double width = 0;
    double height = 0;
};
struct StackMetrics {
    double stageWidth = 1280;
    double stageHeight = 720;
    bool controlsShown = false;
    bool subtitlesActive = false;
    double subtitleClearance = 52;
    double transportBarHeight = 0; // 0 without a bar
    double topBannerHeight = 0;    // 0 without a banner
};
struct CardPosition {
    double x = 0;
    double y = 0;
};
// Final positions of the cards: above the bar (or the bottom edge) and any subtitles, below the banner
// where the room allows, never outside the stage.
std::vector<CardPosition> placeCards(const StackMetrics &metrics, const std::vector<CardBox> &cards);

} // namespace nimbral::StageOverlayGeometry
