#pragma once

#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/controls/pane_glyph_paths.h"

#include <optional>

namespace nimbral {

// The glyphs of the source dialogs (sign-in, playlist import, direct stream); none for the others.
std::optional<PaneGlyphPaths> importGlyphPaths(GlyphItem::Glyph glyph);

} // namespace nimbral
