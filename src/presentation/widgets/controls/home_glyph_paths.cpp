#include "presentation/widgets/controls/home_glyph_paths.h"

#include <cmath>
#include <numbers>

namespace nimbral {

std::optional<PaneGlyphPaths> homeGlyphPaths(GlyphItem::Glyph glyph) {
    using Glyph = GlyphItem::Glyph;
    PaneGlyphPaths paths;
    QPainterPath &s = paths.stroke;
    QPainterPath &f = paths.fill;
    switch (glyph) {
    case Glyph::Edit:
        s.moveTo(4, 20);
        s.lineTo(4.8, 16);
        s.lineTo(15.5, 5.3);
        s.lineTo(18.7, 8.5);
        s.lineTo(8, 19.2);
        s.closeSubpath();
        s.moveTo(13.3, 7.5);
        s.lineTo(16.5, 10.7);
        break;
    case Glyph::CloudSync:
        s.moveTo(7, 18);
        s.cubicTo(4.2, 18, 2.5, 16, 2.5, 13.8);
        s.cubicTo(2.5, 11.6, 4.2, 9.9, 6.3, 9.8);
        s.cubicTo(7.1, 6.9, 9.4, 5, 12.3, 5);
        s.cubicTo(15.8, 5, 18.4, 7.7, 18.6, 10.8);
        s.cubicTo(20.3, 11.1, 21.5, 12.6, 21.5, 14.4);
        s.cubicTo(21.5, 16.4, 19.9, 18, 17.9, 18);
        s.closeSubpath();
        s.moveTo(12, 10);
        s.lineTo(12, 15.5);
        s.moveTo(9.6, 12.4);
        s.lineTo(12, 10);
        s.lineTo(14.4, 12.4);
        break;
    case Glyph::Devices:
        s.addRoundedRect(QRectF(2.5, 5, 13, 10), 1.5, 1.5);
        s.moveTo(5.5, 19);
        s.lineTo(12.5, 19);
        s.moveTo(9, 15);
        s.lineTo(9, 19);
        s.addRoundedRect(QRectF(17, 8, 4.5, 11), 1.2, 1.2);
        break;
    case Glyph::SwapSources:
        s.moveTo(4, 8);
        s.lineTo(19, 8);
        s.moveTo(15, 4);
        s.lineTo(19, 8);
        s.lineTo(15, 12);
        s.moveTo(20, 16);
        s.lineTo(5, 16);
        s.moveTo(9, 12);
        s.lineTo(5, 16);
        s.lineTo(9, 20);
        break;
    case Glyph::Globe:
        s.addEllipse(QPointF(12, 12), 9, 9);
        s.addEllipse(QPointF(12, 12), 4, 9);
        s.moveTo(3, 12);
        s.lineTo(21, 12);
        break;
    case Glyph::Settings: {
        constexpr int teeth = 8;
        for (int i = 0; i < teeth; ++i) {
            const double angle = i * 2 * std::numbers::pi / teeth;
            s.moveTo(12 + 6.8 * std::cos(angle), 12 + 6.8 * std::sin(angle));
            s.lineTo(12 + 9.3 * std::cos(angle), 12 + 9.3 * std::sin(angle));
        }
        s.addEllipse(QPointF(12, 12), 6.8, 6.8);
        s.addEllipse(QPointF(12, 12), 2.8, 2.8);
        break;
    }
    case Glyph::ArrowDropDown:
        f.moveTo(7, 10);
        f.lineTo(17, 10);
        f.lineTo(12, 15);
        f.closeSubpath();
        break;
    case Glyph::RadioOn:
        s.addEllipse(QPointF(12, 12), 8.5, 8.5);
        f.addEllipse(QPointF(12, 12), 4.5, 4.5);
        break;
    case Glyph::RadioOff: s.addEllipse(QPointF(12, 12), 8.5, 8.5); break;
    case Glyph::AddCircle:
        s.addEllipse(QPointF(12, 12), 9, 9);
        s.moveTo(12, 7.5);
        s.lineTo(12, 16.5);
        s.moveTo(7.5, 12);
        s.lineTo(16.5, 12);
        break;
    default: return std::nullopt;
    }
    return paths;
}

} // namespace nimbral
