#pragma once

#include "domain/models/source_epg_cache_snapshot.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <stop_token>

namespace nimbral {

// The guide cache's form of a snapshot: its compact JSON, UTF-8, gzip level 6 (before protection).
// Pure and stateless, so both directions run on workers.
class EpgCacheCodec {
public:
    static QByteArray _serializeAndCompressEpgCacheSync(const SourceEpgCacheSnapshot &snapshot);
    // Valid JSON that is not an object gives the empty snapshot of `sourceId`, which also stands in when
    // the object has no "sourceId". Throws io::GzipFormatException for a damaged stream and
    // VaultContentError for bytes that are not UTF-8 JSON. Once `stop` is requested the reading threads leave
    // what they have not read yet and it throws OperationCanceledException, so a read nobody wants any more
    // frees its memory early.
    static SourceEpgCacheSnapshot _decompressAndDeserializeEpgCacheSync(QByteArrayView bytes, const QString &sourceId,
                                                                        std::stop_token stop = {});
};

} // namespace nimbral
