#pragma once

#include "presentation/widgets/qr/qr_encoder.h"

class QPainter;

namespace nimbral {

// Paints the matrix into a square of side `width` at the painter's origin: a two-module light quiet zone
// on each side, each dark module a square 0.35 px larger than its pitch so neighbours leave no seams.
// Light modules and a matrix without rows paint nothing.
void paintQrMatrix(QPainter &painter, const QrMatrix &matrix, double width);

// The whole 176 × 176 tile: white, rounded, with a thin accent border and a white inset around the matrix.
void paintQrTile(QPainter &painter, const QrMatrix &matrix);

inline constexpr double qrTileSize = 176;

} // namespace nimbral
