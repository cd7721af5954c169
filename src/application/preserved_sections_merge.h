#pragma once

#include "domain/models/playlist_document.h"

namespace nimbral {

// A refresh of the same source whose sections failed: each failed section that came back empty keeps the
// previous document's content (item list, categories, per-category map, id index) while the fresh errors
// stay reported. `fresh` itself when nothing is taken over, when there is no previous document, or when
// the previous one is of another source type. Nothing is copied: the merged document shares the lists,
// maps and indexes of the two.
PlaylistDocumentPtr mergePreservedSectionsOnPartialRefresh(const PlaylistDocumentPtr &fresh,
                                                           const PlaylistDocumentPtr &previous);

} // namespace nimbral
