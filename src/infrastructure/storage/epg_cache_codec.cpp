#include "infrastructure/storage/epg_cache_codec.h"

#include "core/io/gzip.h"
#include "infrastructure/storage/vault_json.h"

namespace nimbral {

QByteArray EpgCacheCodec::_serializeAndCompressEpgCacheSync(const SourceEpgCacheSnapshot &snapshot) {
    return io::gzipCompress(json::dump(snapshot.toJson()));
}

SourceEpgCacheSnapshot EpgCacheCodec::_decompressAndDeserializeEpgCacheSync(QByteArrayView bytes,
                                                                            const QString &sourceId) {
    const json::Json value = parseVaultJson(io::gzipDecompress(bytes));
    if (!value.is_object()) return SourceEpgCacheSnapshot::empty(sourceId);
    return SourceEpgCacheSnapshot::fromJson(value, sourceId);
}

} // namespace nimbral
