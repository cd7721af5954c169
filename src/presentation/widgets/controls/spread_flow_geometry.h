#pragma once

#include <QPointF>
#include <QSizeF>
#include <vector>

namespace nimbral {

struct SpreadFlowLayout {
    std::vector<QPointF> positions; // one per box, in the order given
    double height = 0;
};

// Boxes in lines as wide as `width`, in order; a box that would not fit after `spacing` starts a new line,
// `lineSpacing` below. Each line shares its spare width out between its boxes, so its first box starts the
// line and its last ends it; a line of one box keeps it at the start. Boxes are centred in their line's
// height. Mirrored lines run from the right edge.
SpreadFlowLayout layOutSpreadFlow(const std::vector<QSizeF> &sizes, double width, double spacing, double lineSpacing,
                                  bool mirrored);

} // namespace nimbral
