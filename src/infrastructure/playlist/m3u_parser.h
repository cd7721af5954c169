#pragma once

#include "domain/models/channel.h"
#include "domain/models/playlist_document.h"
#include "domain/models/playlist_source_type.h"
#include "infrastructure/playlist/m3u_parse_exception.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace nimbral {

// Turns the text of an M3U or M3U8 playlist into a PlaylistDocument: rejects bodies that are
// plainly no playlist, pairs each #EXTINF line with the address after it, drops duplicates, sorts entries
// into live TV, movies and series, and reports what it skipped as warnings. Stateless; any number of
// parses may run at once on any threads.
class M3uParser {
public:
    // What one entry's #EXTINF line says. Attribute values are never empty: an empty one is absent.
    struct ExtInfMetadata {
        QString name{}; // never empty
        std::optional<QString> group{};
        std::optional<QString> logoUrl{};
        std::optional<QString> tvgId{};
        std::optional<QString> tvgName{};
        std::optional<QString> type{};
        std::optional<QString> language{};
        std::optional<QString> country{};
    };

    // One address line: the stream address (resolved when it was relative) and its request headers.
    struct ParsedStreamUrl {
        QString url{};
        HttpHeaders headers{};
    };

    enum class EntryKind { liveTv, movie, series, unclassifiedFallback };

    struct Classification {
        EntryKind kind = EntryKind::liveTv;
        QString group{};
        std::optional<QString> seriesTitle{};
        std::optional<int64_t> seasonNumber{};
        std::optional<int64_t> episodeNumber{};
        std::optional<QString> episodeTitle{};
        std::optional<QString> containerExtension{};
    };

    // Throws M3uParseException; nothing else, whatever the text holds. The label is stored unchanged, so
    // it must already be redacted. Runs on the calling thread, which may be any thread.
    // A large text is read in pieces on several threads, about `pieceSize` units each (0: one piece per core,
    // none under a few megabytes); the result is the same for any size.
    PlaylistDocumentPtr parseSync(QStringView text, const QString &sanitizedSourceLabel, PlaylistSourceType sourceType,
                                  const QString &title, const std::optional<QString> &baseUrl = std::nullopt,
                                  bool markSynthetic = false, qsizetype pieceSize = 0) const;

    // Redacts the label on the calling (UI) thread, then parses on a background worker; fails with the
    // same exceptions as parseSync, raised in the caller.
    QCoro::Task<PlaylistDocumentPtr> parseAsync(QString text, QString sourceLabel, PlaylistSourceType sourceType,
                                                QString title, std::optional<QString> baseUrl = std::nullopt) const;

    // How much UTF-8 a byte parse decodes at a time.
    static constexpr qsizetype kWindowBytes = 256 * 1024;

    // parseSync of the bytes as PlaylistTextDecoder decodes them, with the same result and failures. UTF-8
    // is decoded a window at a time, so the text never exists in full, and the bytes are let go before the
    // document's indexes are built (their memory is freed when the caller hands over its only copy).
    PlaylistDocumentPtr parseBytesSync(QByteArray bytes, const QString &sanitizedSourceLabel,
                                       PlaylistSourceType sourceType, const QString &title,
                                       const std::optional<QString> &baseUrl = std::nullopt,
                                       qsizetype windowBytes = kWindowBytes, qsizetype pieceSize = 0) const;

    // parseAsync of the bytes: decoding happens on the worker too.
    QCoro::Task<PlaylistDocumentPtr> parseBytesAsync(QByteArray bytes, QString sourceLabel,
                                                     PlaylistSourceType sourceType, QString title,
                                                     std::optional<QString> baseUrl = std::nullopt) const;

    // The per-entry rules. Pure functions; parseSync runs the same code on its own fast path.
    static ExtInfMetadata _parseExtInfMetadata(std::optional<QStringView> line, std::optional<QStringView> pendingGroup,
                                               int64_t placeholderNumber, QStringView address);
    static std::optional<QString> _normalizeLogoUrl(std::optional<QStringView> value);
    // A header value of the "|" suffix that does not percent-decode is kept as written.
    static std::optional<ParsedStreamUrl> _extractUrlAndPipeHeaders(QStringView line, const HttpHeaders &pending,
                                                                    std::optional<QStringView> baseUrl);
    static std::optional<QString> _extractXmltvUrlFromHeaderLine(QStringView line);
    static Classification _classifyEntry(const ExtInfMetadata &metadata, QStringView address);
    static std::optional<QString> _extractExtension(QStringView lowerCasePath);
};

} // namespace nimbral
