#pragma once

#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/controls/pane_glyph_paths.h"

#include <optional>

namespace nimbral {

// The glyphs of the guide's toolbar and details; none for the others.
std::optional<PaneGlyphPaths> guideGlyphPaths(GlyphItem::Glyph glyph);

} // namespace nimbral
