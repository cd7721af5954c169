#pragma once

#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/controls/pane_glyph_paths.h"

#include <optional>

namespace nimbral {

// The glyphs of the account and device dialog; none for the others.
std::optional<PaneGlyphPaths> accountGlyphPaths(GlyphItem::Glyph glyph);

} // namespace nimbral
