#pragma once

#include "core/text/outside_data_bounds.h"

#include <QString>
#include <QStringView>

namespace nimbral::text {

// `text` when it holds at most `limit` UTF-16 units; otherwise its start, cut before `limit` units at a
// character boundary, then a closer for each embedding and isolate left open there, then an ellipsis. The
// ellipsis and whatever follows the text therefore keep the direction around it.
QString boundForDisplay(QStringView text, qsizetype limit);

} // namespace nimbral::text
