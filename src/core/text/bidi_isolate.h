#pragma once

#include <QString>
#include <QStringView>

namespace nimbral::text {

// A piece written outside the player (a channel, programme, source or category name, a provider's message)
// that is put into one string with the player's own words: wrapped in FSI … PDI, so its direction and any
// override it carries cannot reorder the words around it. The piece is balanced first: embeddings and
// isolates it leaves open are closed, a PDF or PDI without its opener is dropped (it would close what is not
// the piece's), and line and paragraph breaks become spaces, since every isolate ends with its paragraph.
// A piece past kShownMessageLimit units is cut there with an ellipsis: no sentence has room for more, and the
// text that shows the sentence would lay it all out. An empty piece stays empty.
QString isolateBidi(QStringView piece);

} // namespace nimbral::text
