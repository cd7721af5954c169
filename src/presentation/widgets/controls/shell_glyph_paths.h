#pragma once

#include "presentation/widgets/controls/pane_glyph_paths.h"

namespace nimbral {

// The glyphs of the top bar, the sources menu, the banners and the welcome workspace; none for the others.
std::optional<PaneGlyphPaths> shellGlyphPaths(GlyphItem::Glyph glyph);

} // namespace nimbral
