/*
 * Picks the content coding of a reply and inflates the body with zlib as its bytes arrive, passing
 * decoded pieces to a callback. codingOf reads the header value, the constructor sets up a zlib
 * stream unless the coding is Identity, feed runs input through it, and finish checks that the
 * stream came to its end. The zlib state lasts from one feed to the next, so input may be split at
 * any byte; m_sawInput and m_ended carry what finish needs.
 */
#include "core/net/http_content_decoder.h"


#include <QList>
#include <climits>
#include <zlib.h>

namespace nimbral::net {

// Zeroed, so zlib uses its default allocators and starts with no input.
struct HttpContentDecoder::Stream {
    z_stream z{};
};

namespace {

[[noreturn]] void undecodable() {
    throw HttpMalformedResponse("the body does not decode as its Content-Encoding says");
}

} // namespace

HttpContentDecoder::Coding HttpContentDecoder::codingOf(QByteArrayView contentEncoding) {
    QList<Coding> known;
    bool unknown = false;
    for (const QByteArray &element : contentEncoding.toByteArray().split(',')) {
        const QByteArray coding = element.trimmed().toLower();
        if (coding.isEmpty() || coding == "identity") continue;
        if (coding == "gzip" || coding == "x-gzip")
            known.append(Coding::Gzip);
        else if (coding == "deflate")
            known.append(Coding::Deflate);
        else
            unknown = true;
    }
    // An unknown coding outweighs the known ones: "gzip, br" gives Identity, while "gzip, gzip"
    // throws below and "identity, gzip" gives Gzip.
    if (unknown || known.isEmpty()) return Coding::Identity;
    if (known.size() > 1) throw HttpMalformedResponse("more than one content coding");
    return known.first();
}

HttpContentDecoder::HttpContentDecoder(Coding coding) : m_coding(coding) {
    if (m_coding == Coding::Identity) return;
    m_stream = std::make_unique<Stream>();
    // gzip members only for gzip; for deflate the zlib wrapper (RFC 1950), which 32 detects, as sent by
    // conforming servers.
    const int windowBits = m_coding == Coding::Gzip ? 15 + 16 : 15 + 32;
    if (inflateInit2(&m_stream->z, windowBits) != Z_OK) throw std::bad_alloc();
}

HttpContentDecoder::~HttpContentDecoder() {
    if (m_stream) inflateEnd(&m_stream->z);
}

void HttpContentDecoder::feed(QByteArrayView input, const std::function<bool(QByteArray)> &sink) {
    if (input.isEmpty()) return;
    if (m_coding == Coding::Identity) {
        sink(input.toByteArray());
        return;
    }
    m_sawInput = true;
    z_stream &z = m_stream->z;
    while (!input.isEmpty()) {
        // zlib counts input in a uInt, so a larger view goes in by slices.
        const qsizetype slice = std::min<qsizetype>(input.size(), UINT_MAX);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
        z.avail_in = static_cast<uInt>(slice);
        while (z.avail_in > 0) {
            // Concatenated gzip members decode as one body, as gzip(1) reads them.
            if (m_ended) {
                if (m_coding != Coding::Gzip || inflateReset(&z) != Z_OK) undecodable();
                m_ended = false;
            }
            // A new buffer for each pass, as the last one may have been moved into the sink.
            QByteArray piece(kPieceBytes, Qt::Uninitialized);
            z.next_out = reinterpret_cast<Bytef *>(piece.data());
            z.avail_out = static_cast<uInt>(kPieceBytes);
            const int result = inflate(&z, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                m_ended = true;
            else if (result != Z_OK && result != Z_BUF_ERROR)
                undecodable();
            const qsizetype produced = kPieceBytes - static_cast<qsizetype>(z.avail_out);
            if (produced > 0) {
                piece.resize(produced);
                if (!sink(std::move(piece))) return;
            }
            if (result == Z_BUF_ERROR) break; // no progress: everything given is consumed
        }
        input = input.sliced(slice);
    }
}

// m_ended stays true until more input comes, so a gzip body may end after any whole member.
void HttpContentDecoder::finish() const {
    if (m_coding != Coding::Identity && m_sawInput && !m_ended)
        throw HttpMalformedResponse("the body ends inside its compressed stream");
}

} // namespace nimbral::net
