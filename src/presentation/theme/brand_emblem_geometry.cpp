#include "presentation/theme/brand_emblem_geometry.h"

#include "core/text/number_text.h"

namespace nimbral {

EmblemGeometry emblemGeometry(double w, double h) {
    EmblemGeometry g;
    g.chevron = {QPointF(0.28 * w, 0.37 * h), QPointF(0.5 * w, 0.73 * h), QPointF(0.72 * w, 0.37 * h)};
    g.chevronStroke = num::clamp(0.095 * w, 2.0, 4.5);
    const double arcRadius = 0.165 * w;
    g.arcBounds = QRectF(0.5 * w - arcRadius, 0.38 * h - arcRadius, 2 * arcRadius, 2 * arcRadius);
    // From 140.4° (up and to the left) clockwise on screen through 100.8° to up and to the right.
    g.arcStartDegrees = 140.4;
    g.arcSweepDegrees = -100.8;
    g.arcStroke = num::clamp(0.068 * w, 1.6, 3.2);
    g.dotCentre = QPointF(0.5 * w, 0.34 * h);
    g.dotRadius = num::clamp(0.052 * w, 1.5, 3.0);
    return g;
}

} // namespace nimbral
