#pragma once

#include "domain/models/playlist_document.h"
#include "domain/models/playlist_source_type.h"
#include "infrastructure/playlist/m3u_piece_reader.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <vector>

namespace nimbral {

// Joins the pieces of one playlist, read apart, into the document that reading its whole text at once gives:
// entries that repeat one of an earlier piece are dropped, records are numbered through, series and groups
// take their order from where they first appear. Throws M3uParseException when nothing is playable.
class M3uPieceJoin {
public:
    // Null when the pieces alone cannot tell that result: an entry after the first piece was named after its
    // position, or a series whose first episode was dropped as a repeat was spelled differently later in
    // its piece. The caller then reads the text as one piece, which always joins. Otherwise whenJoining is
    // called once that is known, before the document is built: the text may go then.
    static PlaylistDocumentPtr join(std::vector<M3uPiece> pieces, const QString &sanitizedSourceLabel,
                                    PlaylistSourceType sourceType, const QString &title, const QElapsedTimer &stopwatch,
                                    const std::function<void()> &whenJoining = {});
};

} // namespace nimbral
