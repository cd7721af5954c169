/*
 * Checks the picture-in-picture icon in its two forms: the glyph painted in code, judged by three
 * pixels, and the bundled image with its fallback state.
 */
#include "presentation/widgets/stage/pip_icon_item.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(PipIconItemTest, ThePaintedGlyphFillsTheSmallWindowAndLeavesTheScreenHollow) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPipIconGlyph(painter, 24, 24, QColor(0xFF22D3EE));
    painter.end();

    // An exact match is possible because the fill is opaque, so premultiplying leaves its colour
    // unchanged. The outline is tested by a lower bound instead, which leaves room for
    // antialiasing.
    EXPECT_EQ(image.pixelColor(15, 14), QColor(0xFF22D3EE)); // the small window
    EXPECT_EQ(image.pixelColor(6, 12).alpha(), 0);           // inside the outline
    EXPECT_GT(image.pixelColor(12, 4).alpha(), 200);         // on the outline's top edge
}

TEST(PipIconItemTest, TheBundledIconLoadsAndAMissingOneFallsBackToThePainting) {
    PipIconItem item;
    EXPECT_TRUE(item.hasAsset());
    EXPECT_EQ(item.implicitWidth(), 20);
    // A source that cannot be loaded has to clear the earlier asset, not keep showing it.
    item.setSource(QStringLiteral(":/assets/icons/missing.png"));
    EXPECT_FALSE(item.hasAsset());
}

} // namespace
} // namespace nimbral
