#pragma once

#include "core/json/json.h"
#include "core/time/clock.h"
#include "domain/models/playlist_document.h"
#include "domain/models/xtream_credentials.h"
#include "infrastructure/storage/vault_json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>

namespace nimbral {

// The library cache's form of a playlist document: compact JSON, gzip level 6, written straight from the
// records in slices that are written and deflated on several threads, and read as it inflates, its items
// built on several threads while the rest still inflates. It holds no provider
// credential: the addresses of Xtream live channels and movies are stored empty, with their stream ids,
// and rebuilt on reading from the saved secret. Pure and stateless, so both directions run on workers.
class LibraryCacheCodec {
public:
    // Items per slice of the text the writer deflates on its own (about a megabyte each, enough slices to keep
    // every core busy and few held while reading); series hold their episodes, so they take fewer.
    static constexpr std::size_t itemsPerSlice = 2048;
    static constexpr std::size_t seriesPerSlice = 512;

    // The compact JSON text the file holds, uncompressed.
    static QByteArray cacheJsonText(const PlaylistDocument &document);
    // The gzip bytes of the document, before protection.
    static QByteArray _serializeAndCompressDocumentSync(const PlaylistDocument &document);
    // The reverse, after unprotection. Throws io::GzipFormatException for a damaged stream and
    // VaultContentError for content the reader refuses (a numeric member holding anything but a number or
    // null among it). The saved record's playlist name wins over the stored title; the clock (without one,
    // the system clock) gives the load time when the cache has none.
    static PlaylistDocumentPtr _decompressAndDeserializeDocumentSync(
        QByteArrayView bytes, const QString &playlistName, const std::optional<QString> &detectedXmltvUrl,
        const std::optional<XtreamCredentials> &credentials, const Clock *clock = nullptr);

    // What "xtreamExt" keeps of an Xtream live address: the text after the last "." of the last segment of
    // its path, when that "." is neither the segment's first nor its last character. The query, the
    // fragment and a "|" header suffix never count, so ".../42?token=a.b" has none.
    static std::optional<QString> liveStreamExtension(QStringView streamUrl);
};

} // namespace nimbral
