#pragma once

#include "presentation/widgets/controls/glyph_item.h"

#include <QPainterPath>
#include <optional>

namespace nimbral {

// One glyph on the 24-unit grid: outlines drawn with the glyph pen, and areas filled in its colour.
struct PaneGlyphPaths {
    QPainterPath stroke;
    QPainterPath fill;
};

// The glyphs of the list panes and artwork views; none for the others.
std::optional<PaneGlyphPaths> paneGlyphPaths(GlyphItem::Glyph glyph);

} // namespace nimbral
