#pragma once

#include <QPointF>
#include <QRectF>
#include <array>

namespace nimbral {

// The emblem of the brand mark inside an area of w × h: a chevron, an arc above it and a dot. Angles are
// Qt's (degrees, counter-clockwise positive); stroke widths and the dot radius are clamped to their ranges.
struct EmblemGeometry {
    std::array<QPointF, 3> chevron;
    double chevronStroke = 0;
    QRectF arcBounds;
    double arcStartDegrees = 0;
    double arcSweepDegrees = 0;
    double arcStroke = 0;
    QPointF dotCentre;
    double dotRadius = 0;
};

EmblemGeometry emblemGeometry(double w, double h);

} // namespace nimbral
