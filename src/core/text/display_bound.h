#pragma once

#include <QString>
#include <QStringView>

namespace nimbral::text {

// How much of a text written outside the player a view lays out. Qt wraps one unbroken word in time that grows
// faster than its length, so a megabyte-long name would hold the window for minutes; no view has room for more
// than these anyway.
inline constexpr qsizetype kShownNameLimit = 300;       // a name or a title
inline constexpr qsizetype kShownMessageLimit = 1000;   // a provider's or an engine's message
inline constexpr qsizetype kShownParagraphLimit = 4000; // a plot or a programme's description

// `text` when it holds at most `limit` UTF-16 units; otherwise its start, cut before `limit` units at a
// character boundary, then a closer for each embedding and isolate left open there, then an ellipsis. The
// ellipsis and whatever follows the text therefore keep the direction around it.
QString boundForDisplay(QStringView text, qsizetype limit);

} // namespace nimbral::text
