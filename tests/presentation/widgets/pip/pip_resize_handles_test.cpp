/*
 * Checks where the resize areas of a picture-in-picture window lie and how its corner grip is
 * drawn. The areas are compared field by field with a table for a 480 × 270 window. The grip is
 * painted into a transparent image and judged by single pixels.
 */
#include "presentation/widgets/pip/pip_resize_handles.h"

#include "presentation/widgets/pip/corner_grip_item.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(PipResizeHandlesTest, EdgesStopShortOfTheCornersWhichReportTheirOwnCodes) {
    // Corners are 15 × 15 and edge strips 7 thick, so the left strip is 270 − 2 · 15 = 240 high
    // and the bottom one starts at 270 − 7 = 263. The order of the entries counts, because the
    // loop pairs both arrays by index.
    const std::array<PipResizeHandle, 8> expected{{
        {QRectF(0, 15, 7, 240), 10, "pip_resize_left_handle", Qt::SizeHorCursor},
        {QRectF(473, 15, 7, 240), 11, "pip_resize_right_handle", Qt::SizeHorCursor},
        {QRectF(15, 0, 450, 7), 12, "pip_resize_top_handle", Qt::SizeVerCursor},
        {QRectF(0, 0, 15, 15), 13, "pip_resize_top_left_handle", Qt::SizeFDiagCursor},
        {QRectF(465, 0, 15, 15), 14, "pip_resize_top_right_handle", Qt::SizeBDiagCursor},
        {QRectF(15, 263, 450, 7), 15, "pip_resize_bottom_handle", Qt::SizeVerCursor},
        {QRectF(0, 255, 15, 15), 16, "pip_resize_bottom_left_handle", Qt::SizeBDiagCursor},
        {QRectF(465, 255, 15, 15), 17, "pip_resize_bottom_right_handle", Qt::SizeFDiagCursor},
    }};
    const std::array<PipResizeHandle, 8> handles = pipResizeHandleRects(480, 270);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(handles[i].rect, expected[i].rect);
        EXPECT_EQ(handles[i].code, expected[i].code);
        EXPECT_STREQ(handles[i].key, expected[i].key);
        EXPECT_EQ(handles[i].cursor, expected[i].cursor);
    }
    // A window smaller than two corners keeps its edge strips empty rather than negative.
    EXPECT_EQ(pipResizeHandleRects(20, 20)[0].rect.height(), 0);
}

TEST(PipResizeHandlesTest, TheGripDrawsTwoAccentLinesTowardsTheCorner) {
    QImage image(90, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Ten times the grip's size, so the 1.4-wide lines cover whole pixels.
    painter.scale(10, 10);
    paintCornerGrip(painter, 9, 9);
    painter.end();
    // The strongest pixel of a row where each line crosses it.
    const auto strongest = [&image](int y, int fromX, int toX) {
        QColor best(Qt::transparent);
        for (int x = fromX; x <= toX; ++x)
            if (image.pixelColor(x, y).alpha() > best.alpha()) best = image.pixelColor(x, y);
        return best;
    };
    // Row 56 has its centre at y = 56.5, so the middle of the line crosses it at x = 112.5 − 56.5
    // = 56, the centre of the searched range.
    const QColor longer = strongest(56, 46, 66); // x + y = 112.5
    // The tolerance of 1 absorbs the rounding when premultiplied pixels are turned back into plain
    // colours.
    EXPECT_NEAR(longer.red(), 0x22, 1);
    EXPECT_NEAR(longer.green(), 0xD3, 1);
    EXPECT_NEAR(longer.blue(), 0xEE, 1);
    EXPECT_NEAR(longer.alpha(), 184, 1) << "the accent at 72 %";
    EXPECT_NEAR(strongest(73, 63, 83).alpha(), 184, 1) << "the shorter line, x + y = 145.8";
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0) << "nothing towards the opposite corner";
    EXPECT_EQ(image.pixelColor(64, 64).alpha(), 0) << "the lines stay apart";
}

} // namespace
} // namespace nimbral
