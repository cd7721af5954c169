/*
 * Fits a 16:9 stage into the given space by width first, then by height if that comes out too
 * tall.
 */
#include "presentation/dialogs/trailer/trailer_dialog_size.h"

#include "core/text/number_text.h"

#include <algorithm>

namespace nimbral {

namespace {

constexpr double kHeaderHeight = 56;

} // namespace

TrailerDialogSize trailerDialogSize(double width, double height) {
    double stageWidth = num::clamp(width - 48, 320.0, 1024.0);
    const double heightLimit = std::max(num::clamp(height - 48, 240.0, 760.0) - kHeaderHeight, 160.0);
    double stageHeight = stageWidth * 0.5625;
    // For 800 by 400 the width gives 752 by 423, but the limit is 296, so the stage shrinks to
    // about 526 by 296.
    if (stageHeight > heightLimit) {
        stageHeight = heightLimit;
        stageWidth = heightLimit * 16 / 9;
    }
    return TrailerDialogSize{stageWidth, stageHeight, stageWidth, stageHeight + kHeaderHeight};
}

} // namespace nimbral
