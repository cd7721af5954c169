#include "presentation/theme/brand_emblem_geometry.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(BrandEmblemGeometryTest, StrokesAndDotScaleWithTheInnerAreaWithinTheirClamps) {
    struct Case {
        double markSize;
        double chevron;
        double arc;
        double dot;
    };
    const Case cases[] = {
        {32, 2.812, 2.0128, 1.5392}, // inner area 29.6: all inside their ranges
        {20, 2.0, 1.6, 1.5},         // 17.6: all at their minimum
        {64, 4.5, 3.2, 3.0},         // 61.6: all at their maximum
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markSize);
        const double inner = c.markSize - 2 * 1.2;
        const EmblemGeometry g = emblemGeometry(inner, inner);
        EXPECT_NEAR(g.chevronStroke, c.chevron, 1e-9);
        EXPECT_NEAR(g.arcStroke, c.arc, 1e-9);
        EXPECT_NEAR(g.dotRadius, c.dot, 1e-9);
    }
}

TEST(BrandEmblemGeometryTest, ShapesSitOnTheirFractionsOfTheArea) {
    const EmblemGeometry g = emblemGeometry(100, 200);
    EXPECT_EQ(g.chevron[0], QPointF(28, 74));
    EXPECT_EQ(g.chevron[1], QPointF(50, 146));
    EXPECT_EQ(g.chevron[2], QPointF(72, 74));
    // Radius 0.165 w around (0.5 w, 0.38 h); the arc runs clockwise on screen from up-left to up-right.
    EXPECT_NEAR(g.arcBounds.center().x(), 50, 1e-9);
    EXPECT_NEAR(g.arcBounds.center().y(), 76, 1e-9);
    EXPECT_NEAR(g.arcBounds.width(), 33, 1e-9);
    EXPECT_NEAR(g.arcBounds.height(), 33, 1e-9);
    EXPECT_NEAR(g.arcStartDegrees, 180 - 39.6, 1e-9);
    EXPECT_NEAR(g.arcStartDegrees + g.arcSweepDegrees, 39.6, 1e-9);
    EXPECT_EQ(g.dotCentre, QPointF(50, 68));
}

} // namespace
} // namespace nimbral
