#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <optional>
#include <stdexcept>

namespace nimbral::net {

// The bytes on the connection break HTTP/1.1: a status line or header that cannot be parsed, framing that
// contradicts itself, a bad chunk, a body whose content coding does not decode.
class HttpMalformedResponse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one HTTP/1.1 response as its bytes arrive: the head (interim 1xx answers skipped), then the body
// as its framing says: Content-Length, chunked transfer coding, or everything up to the end of the
// stream. It alone decides when a body is complete; a close anywhere else leaves it incomplete.
// Content codings are not undone here.
class HttpResponseReader {
public:
    enum class Phase { Head, Body, Complete };

    // `bodyless`: the request was HEAD, so no answer carries a body whatever its head announces.
    explicit HttpResponseReader(bool bodyless = false) : m_bodyless(bodyless) {}

    // Consumes `bytes` and appends what belongs to the body to `body`. Bytes after a complete response
    // are ignored. Throws HttpMalformedResponse.
    void feed(QByteArrayView bytes, QByteArray &body);
    // The connection ended. A body that runs to the end of the stream is complete now; anything else
    // that is not complete yet was cut. Returns whether the response is complete.
    bool endOfStream();

    Phase phase() const { return m_phase; }
    bool sawAnyByte() const { return m_sawAnyByte; }
    // Of the final head, once the phase is past Head.
    int status() const { return m_status; }
    const QList<QPair<QByteArray, QByteArray>> &headers() const { return m_headers; }
    // The body length the head announced, when Content-Length frames the body.
    std::optional<qint64> announcedLength() const;

private:
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    void readHead(QByteArrayView &bytes);
    void readLengthBody(QByteArrayView &bytes, QByteArray &body);
    void readChunkedBody(QByteArrayView &bytes, QByteArray &body);
    // Moves bytes up to and including the next LF into m_line; true once a whole line is there (its
    // CR LF or LF removed). Throws past `limit` bytes.
    bool takeLine(QByteArrayView &bytes, qsizetype limit, const char *what);
    void acceptStatusLine(QByteArrayView line);
    void acceptHeaderLine(QByteArrayView line);
    void endOfHead();
    void chooseFraming();
    void complete() { m_phase = Phase::Complete; }

    bool m_bodyless;
    Phase m_phase = Phase::Head;
    bool m_sawAnyByte = false;
    QByteArray m_line;
    qsizetype m_headBytes = 0;
    bool m_statusSeen = false;
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    Framing m_framing = Framing::None;
    qint64 m_remaining = 0; // of the Content-Length body or of the current chunk
    std::optional<qint64> m_announced;
    ChunkStep m_chunkStep = ChunkStep::Size;
    qsizetype m_trailerBytes = 0;
};

} // namespace nimbral::net
