#include "infrastructure/playlist/m3u_parser.h"

#include "core/async/parallel_for.h"
#include "core/async/worker.h"
#include "core/memory/large_heap_growth.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "infrastructure/playlist/m3u_piece_join.h"
#include "infrastructure/playlist/m3u_piece_reader.h"
#include "infrastructure/playlist/playlist_text_decoder.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sched.h>
#include <utility>
#include <vector>

namespace nimbral {

namespace {

constexpr qsizetype kSniffLength = 600;
// Below this, a text is read as one piece: starting threads would cost more than they save.
constexpr qsizetype kMinPieceSize = 4 * 1024 * 1024;
constexpr std::size_t kMaxPieces = 16;

// Rejects pages and JSON replies by their first characters; `head` starts at the first non-blank unit.
void rejectNonPlaylistHead(QStringView head) {
    const QString w = text::toLower(head.first(std::min(head.size(), kSniffLength)));
    const bool looksLikeMarkup = w.startsWith(u"<!doctype html") || w.startsWith(u"<html") || w.startsWith(u"<head") ||
                                 w.startsWith(u"<body") || w.startsWith(u"<?xml") || w.contains(u"<title>404") ||
                                 w.contains(u"<title>403");
    // A playlist may name its CDN; only a page without any playlist tag is a challenge page.
    const bool isChallengePage = w.contains(u"cloudflare") && !w.contains(u"#extm3u") && !w.contains(u"#extinf");
    if (looksLikeMarkup || isChallengePage) throw M3uParseException(M3uParseException::Kind::htmlPage);
    if ((w.startsWith(u'{') || w.startsWith(u'[')) && !w.contains(u"#ext"))
        throw M3uParseException(M3uParseException::Kind::jsonData);
}

std::size_t usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? static_cast<std::size_t>(CPU_COUNT(&cores)) : 1;
}

// The text's size per piece: one piece per core, none smaller than kMinPieceSize; `pieceSize` when given.
qsizetype sizePerPiece(qsizetype size, qsizetype pieceSize) {
    if (pieceSize > 0) return pieceSize;
    const auto cores = static_cast<qsizetype>(std::min(usableCores(), kMaxPieces));
    return std::max(kMinPieceSize, size / std::max<qsizetype>(cores, 1) + 1);
}

// Where the units from `from` on are cut into pieces of about `pieceSize` units. A piece ends after a line
// that leaves nothing pending for the next: a line that is neither blank nor a directive. Lines that begin
// with a unit beyond ASCII are passed over, as their trimmed form could still begin with "#".
template <typename Unit>
std::vector<qsizetype> pieceBounds(const Unit *units, qsizetype from, qsizetype size, qsizetype pieceSize) {
    const auto feedAt = [&](qsizetype at) -> qsizetype {
        for (; at < size; ++at)
            if (units[at] == Unit('\n')) return at;
        return -1;
    };
    const auto endsEntry = [&](qsizetype begin, qsizetype end) {
        const auto isSpace = [](Unit unit) { return unit == Unit(' ') || (unit >= Unit(0x09) && unit <= Unit(0x0D)); };
        while (begin < end && isSpace(units[begin]))
            ++begin;
        return begin < end && units[begin] < Unit(0x80) && units[begin] != Unit('#');
    };
    std::vector<qsizetype> bounds{from};
    const std::size_t count = static_cast<std::size_t>(
        std::min<qsizetype>(std::max<qsizetype>((size - from) / std::max<qsizetype>(pieceSize, 1), 1), kMaxPieces));
    for (std::size_t i = 1; i < count; ++i) {
        qsizetype lineEnd = feedAt(
            std::max(bounds.back(), from + (size - from) / static_cast<qsizetype>(count) * static_cast<qsizetype>(i)));
        qsizetype cut = -1;
        while (lineEnd >= 0 && cut < 0) {
            const qsizetype begin = lineEnd + 1;
            lineEnd = feedAt(begin);
            if (lineEnd >= 0 && endsEntry(begin, lineEnd)) cut = lineEnd + 1;
        }
        if (cut < 0 || cut >= size) break;
        bounds.push_back(cut);
    }
    bounds.push_back(size);
    return bounds;
}

// Reads the pieces on threads of their own, each with read(k, reader), and joins them; null when they do
// not join (M3uPieceJoin), never for a single piece.
template <typename Read>
PlaylistDocumentPtr readPieces(std::size_t count, const std::optional<QString> &baseUrl, bool markSynthetic,
                               qsizetype pieceSize, const QString &sanitizedSourceLabel, PlaylistSourceType sourceType,
                               const QString &title, const QElapsedTimer &stopwatch, Read &&read,
                               const std::function<void()> &whenJoining = {}) {
    std::vector<M3uPiece> pieces(count);
    parallelFor(count, [&](std::size_t k) {
        M3uPieceReader reader(baseUrl, markSynthetic, pieceSize);
        read(k, reader);
        pieces[k] = reader.finish();
    });
    return M3uPieceJoin::join(std::move(pieces), sanitizedSourceLabel, sourceType, title, stopwatch, whenJoining);
}

} // namespace

PlaylistDocumentPtr M3uParser::parseSync(QStringView text, const QString &sanitizedSourceLabel,
                                         PlaylistSourceType sourceType, const QString &title,
                                         const std::optional<QString> &baseUrl, bool markSynthetic,
                                         qsizetype pieceSize) const {
    QElapsedTimer stopwatch;
    stopwatch.start();

    qsizetype start = !text.isEmpty() && text[0] == QChar(0xFEFF) ? 1 : 0;
    while (start < text.size() && text[start].unicode() <= 0x20)
        ++start;
    if (start == text.size()) throw M3uParseException(M3uParseException::Kind::emptyPlaylist);
    rejectNonPlaylistHead(text.sliced(start));

    std::vector<qsizetype> bounds =
        pieceBounds(text.utf16(), start, text.size(), sizePerPiece(text.size() - start, pieceSize));
    std::optional<LargeHeapGrowth> largeHeapGrowth;
    if (bounds.size() > 2) largeHeapGrowth.emplace();
    for (;;) {
        const std::size_t count = bounds.size() - 1;
        PlaylistDocumentPtr document =
            readPieces(count, baseUrl, markSynthetic, (text.size() - start) / static_cast<qsizetype>(count),
                       sanitizedSourceLabel, sourceType, title, stopwatch, [&](std::size_t k, M3uPieceReader &reader) {
                           reader.readLines(text.sliced(bounds[k], bounds[k + 1] - bounds[k]));
                       });
        if (document) return document;
        bounds = {start, text.size()};
    }
}

PlaylistDocumentPtr M3uParser::parseBytesSync(QByteArray bytes, const QString &sanitizedSourceLabel,
                                              PlaylistSourceType sourceType, const QString &title,
                                              const std::optional<QString> &baseUrl, qsizetype windowBytes,
                                              qsizetype pieceSize) const {
    qsizetype start = PlaylistTextDecoder::utf8Start(bytes);
    if (start < 0) {
        const QString text = PlaylistTextDecoder::decodeWhole(bytes);
        bytes = QByteArray();
        return parseSync(text, sanitizedSourceLabel, sourceType, title, baseUrl, false, pieceSize);
    }
    QElapsedTimer stopwatch;
    stopwatch.start();

    // What parseSync skips, in UTF-8: one U+FEFF (EF BB BF), then every unit up to U+0020 (each one byte).
    const auto size = bytes.size();
    if (QByteArrayView(bytes).sliced(start).startsWith("\xEF\xBB\xBF")) start += 3;
    while (start < size && static_cast<uchar>(bytes[start]) <= 0x20)
        ++start;
    if (start == size) throw M3uParseException(M3uParseException::Kind::emptyPlaylist);
    // No unit takes more than four bytes, so these bytes hold the first kSniffLength units whole.
    rejectNonPlaylistHead(PlaylistTextDecoder::decodeWhole(
        QByteArrayView(bytes).sliced(start, std::min(size - start, 4 * kSniffLength + 4))));

    std::vector<qsizetype> bounds = pieceBounds(reinterpret_cast<const uchar *>(bytes.constData()), start, size,
                                                sizePerPiece(size - start, pieceSize));
    std::optional<LargeHeapGrowth> largeHeapGrowth;
    if (bounds.size() > 2) largeHeapGrowth.emplace();
    for (;;) {
        const std::size_t count = bounds.size() - 1;
        // Pieces that may not join are read again as one, so their bytes must stay; a single piece that holds
        // the only copy gives back what it has decoded as it goes.
        const bool releaseRead = count == 1 && bytes.isDetached();
        PlaylistDocumentPtr document = readPieces(
            count, baseUrl, false, (size - start) / static_cast<qsizetype>(count), sanitizedSourceLabel, sourceType,
            title, stopwatch,
            [&](std::size_t k, M3uPieceReader &reader) {
                PlaylistTextDecoder decoder(QByteArrayView(bytes).sliced(bounds[k], bounds[k + 1] - bounds[k]), 0,
                                            windowBytes, releaseRead);
                QStringView window;
                // A later piece that named an entry after its position will not join: it stops early.
                while ((k == 0 || !reader.namedByPosition()) && decoder.nextWindow(window)) {
                    reader.readLines(window);
                    reader.carryPendingLines();
                }
            },
            // Every record holds its own texts now; the document's indexes are built without the input
            // beside them (its memory is freed when the caller handed over its only copy).
            [&bytes] { bytes = QByteArray(); });
        if (document) return document;
        bounds = {start, size};
    }
}

QCoro::Task<PlaylistDocumentPtr> M3uParser::parseAsync(QString text, QString sourceLabel, PlaylistSourceType sourceType,
                                                       QString title, std::optional<QString> baseUrl) const {
    QString label = UrlSanitizer::sanitize(sourceLabel);
    auto parse = [text = std::move(text), label = std::move(label), sourceType, title = std::move(title),
                  baseUrl = std::move(baseUrl)]() {
        return M3uParser().parseSync(text, label, sourceType, title, baseUrl, false);
    };
    co_return co_await async::onWorker(std::move(parse));
}

QCoro::Task<PlaylistDocumentPtr> M3uParser::parseBytesAsync(QByteArray bytes, QString sourceLabel,
                                                            PlaylistSourceType sourceType, QString title,
                                                            std::optional<QString> baseUrl) const {
    QString label = UrlSanitizer::sanitize(sourceLabel);
    auto parse = [bytes = std::move(bytes), label = std::move(label), sourceType, title = std::move(title),
                  baseUrl = std::move(baseUrl)]() mutable {
        return M3uParser().parseBytesSync(std::move(bytes), label, sourceType, title, baseUrl);
    };
    co_return co_await async::onWorker(std::move(parse));
}

} // namespace nimbral
