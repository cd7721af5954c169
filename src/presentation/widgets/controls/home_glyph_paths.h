#pragma once

#include "presentation/widgets/controls/pane_glyph_paths.h"

#include <optional>

namespace nimbral {

// The glyphs of the home dashboard's header, switcher menu and cards; none for the others.
std::optional<PaneGlyphPaths> homeGlyphPaths(GlyphItem::Glyph glyph);

} // namespace nimbral
