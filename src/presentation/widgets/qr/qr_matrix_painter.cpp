/*
 * Draws a QR matrix as filled squares, and the tile that frames it. The tile moves the origin
 * inside its border and inset, then leaves the remaining 153 px square to the matrix.
 */
#include "presentation/widgets/qr/qr_matrix_painter.h"

#include "presentation/theme/theme_palette.h"

#include <QPainter>

namespace nimbral {
namespace {

constexpr double tileRadius = 12;
constexpr double tileBorderWidth = 1.5;
constexpr double inset = 10;
constexpr QRgb moduleColour = 0xFF061118;

} // namespace

void paintQrMatrix(QPainter &painter, const QrMatrix &matrix, double width) {
    if (matrix.empty()) return;
    // The 4 is the quiet zone of both sides: 21 modules in 153 px give 153 / 25 = 6.12 px each.
    const double m = width / static_cast<double>(matrix.size() + 4);
    painter.setPen(Qt::NoPen);
    const QColor dark = palette::opaque(moduleColour);
    for (std::size_t r = 0; r < matrix.size(); ++r) {
        for (std::size_t c = 0; c < matrix[r].size(); ++c) {
            if (matrix[r][c]) painter.fillRect(QRectF((c + 2) * m, (r + 2) * m, m + 0.35, m + 0.35), dark);
        }
    }
}

void paintQrTile(QPainter &painter, const QrMatrix &matrix) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double half = tileBorderWidth / 2;
    painter.setBrush(palette::opaque(palette::white));
    painter.setPen(QPen(palette::withOpacity(palette::accent, 0.5), tileBorderWidth));
    // A pen is centred on its path, so the path lies 0.75 px inside and its radius shrinks to
    // 11.25; the stroke's outer edge then meets the tile's edge.
    painter.drawRoundedRect(QRectF(half, half, qrTileSize - tileBorderWidth, qrTileSize - tileBorderWidth),
                            tileRadius - half, tileRadius - half);
    const double offset = tileBorderWidth + inset;
    painter.translate(offset, offset);
    paintQrMatrix(painter, matrix, qrTileSize - 2 * offset);
    painter.restore();
}

} // namespace nimbral
