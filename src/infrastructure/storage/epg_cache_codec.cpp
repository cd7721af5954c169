/*
 * Dumps a snapshot's JSON tree to text, then compresses it, all in memory.
 */
#include "infrastructure/storage/epg_cache_codec.h"

#include "core/io/gzip.h"
#include "core/json/json.h"

namespace nimbral {

QByteArray EpgCacheCodec::_serializeAndCompressEpgCacheSync(const SourceEpgCacheSnapshot &snapshot) {
    return io::gzipCompress(json::dump(snapshot.toJson()));
}

} // namespace nimbral
