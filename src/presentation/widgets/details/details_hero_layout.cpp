/*
 * Steps the poster's width up with the available width; below 760 the paddings, gap and title size
 * stay at the struct's defaults.
 */
#include "presentation/widgets/details/details_hero_layout.h"

namespace nimbral {

DetailsHeroLayout detailsHeroLayout(double availableWidth) {
    DetailsHeroLayout layout;
    layout.posterWidth = availableWidth < 560 ? 124 : availableWidth < 760 ? 156 : availableWidth < 960 ? 184 : 216;
    // A width of 800 gives a poster 184 by 276.
    layout.posterHeight = layout.posterWidth * 1.5;
    layout.wide = availableWidth >= 760;
    if (layout.wide) {
        layout.paddingLeft = 32;
        layout.paddingTop = 34;
        layout.paddingRight = 32;
        layout.paddingBottom = 30;
        layout.gap = 30;
        layout.titleSize = 28;
    }
    return layout;
}

} // namespace nimbral
