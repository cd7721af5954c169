/*
 * Parses an HTTP/1.x response from slices of any size, appending the unframed body to the caller's
 * buffer. feed moves from head to body to complete: readHead collects lines, endOfHead skips
 * interim answers and has chooseFraming settle how the body ends, and the matching body reader
 * takes the rest. A line cut by the end of a slice waits in m_line for the next feed, and
 * m_remaining counts down the current body or chunk. The owner must call endOfStream when the
 * connection closes, since some bodies end only there. Violations throw HttpMalformedResponse.
 */
#include "core/net/http_response_reader.h"

#include "core/net/http_syntax.h"

#include <cstring>
#include <string>

namespace nimbral::net {

namespace {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// The size itself takes at most 15 digits; the rest is room for blanks and extensions.
constexpr qsizetype kMaxChunkSizeLine = 4096;
constexpr qsizetype kMaxTrailerBytes = 64 * 1024;
constexpr QByteArrayView kVersionPrefix = "HTTP/1.";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Strips spaces and tabs only; other control characters stay in the text for the caller's checks
// to see.
QByteArrayView trimmedBlanks(QByteArrayView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// The -1 also serves parseChunkSize as the sign that the digits have ended.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void malformed(const std::string &what) {
    throw HttpMalformedResponse(what);
}

// Every comma-separated element of every field named `name`, blanks trimmed, empty ones left out.
QList<QByteArray> listValues(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView name) {
    // Repeated fields and comma lists come out alike: two fields "5" and "5" give the same list as
    // one "5, 5".
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0) continue;
        for (const QByteArray &element : value.split(',')) {
            const QByteArrayView trimmed = trimmedBlanks(element);
            if (!trimmed.isEmpty()) values.append(trimmed.toByteArray());
        }
    }
    return values;
}

// "1a", "1A;name=value", "10 ": hexadecimal digits, then optional blanks and an extension.
qint64 parseChunkSize(QByteArrayView line) {
    // "1a;x" runs 0 * 16 + 1 = 1, then 1 * 16 + 10 = 26, and stops at the semicolon.
    qint64 size = 0;
    qsizetype digits = 0;
    while (digits < line.size() && hexValue(line[digits]) >= 0) {
        // Fifteen hexadecimal digits stay below 2^60, so size cannot overflow; a sixteenth is
        // refused even after leading zeros.
        if (digits == 15) malformed("chunk size too large");
        size = size * 16 + hexValue(line[digits]);
        ++digits;
    }
    if (digits == 0) malformed("invalid chunk size");
    QByteArrayView rest = trimmedBlanks(line.sliced(digits));
    // After the digits only blanks or an extension may follow, so "1a b" is refused and not read
    // as 26.
    if (!rest.isEmpty() && rest.front() != ';') malformed("invalid chunk size");
    return size;
}

} // namespace

// The full length as announced, unlike m_remaining, which shrinks as the body is read. Chunked,
// until-close and bodyless responses have none, even if they carry a Content-Length.
std::optional<qint64> HttpResponseReader::announcedLength() const {
    return m_framing == Framing::Length ? m_announced : std::nullopt;
}

// One slice may hold the end of the head and the start of the body, so the loop chooses the reader
// anew after each step. Bytes beyond the end of the response are ignored.
void HttpResponseReader::feed(QByteArrayView bytes, QByteArray &body) {
    if (!bytes.isEmpty()) m_sawAnyByte = true;
    while (!bytes.isEmpty() && m_phase != Phase::Complete) {
        if (m_phase == Phase::Head) {
            readHead(bytes);
            continue;
        }
        switch (m_framing) {
        case Framing::Length: readLengthBody(bytes, body); break;
        case Framing::Chunked: readChunkedBody(bytes, body); break;
        case Framing::UntilClose:
            body.append(bytes);
            bytes = {};
            break;
        case Framing::None: complete(); break;
        }
    }
}

bool HttpResponseReader::endOfStream() {
    // A status line that the close cut short is still judged: garbage is malformed, not merely cut.
    if (m_phase == Phase::Head && !m_statusSeen && !m_line.isEmpty()) acceptStatusLine(m_line);
    // Only a body without other framing ends by the close; a length or chunked body still
    // unfinished here gives false.
    if (m_phase == Phase::Body && m_framing == Framing::UntilClose) complete();
    return m_phase == Phase::Complete;
}

// Moves bytes up to and including the next LF into m_line. True means m_line holds a whole line
// without its ending, which the caller must empty before the next one; false means all of bytes
// was taken and the line goes on in a later slice.
bool HttpResponseReader::takeLine(QByteArrayView &bytes, qsizetype limit, const char *what) {
    const void *found = std::memchr(bytes.data(), '\n', static_cast<size_t>(bytes.size()));
    const qsizetype taken = found ? static_cast<const char *>(found) - bytes.data() + 1 : bytes.size();
    // Tested before the append, so m_line never grows past limit, which counts the line ending
    // too.
    if (m_line.size() + taken > limit) malformed(std::string(what) + " too long");
    m_line.append(bytes.first(taken));
    bytes = bytes.sliced(taken);
    if (!found) return false;
    m_line.chop(1);
    // The CR is cut from m_line and not from bytes because it may have come in an earlier slice
    // than the LF. A bare LF also ends a line.
    if (m_line.endsWith('\r')) m_line.chop(1);
    return true;
}

void HttpResponseReader::readHead(QByteArrayView &bytes) {
    while (!bytes.isEmpty() && m_phase == Phase::Head) {
        const qsizetype before = bytes.size();
        const bool whole = takeLine(bytes, kMaxHeadBytes - m_headBytes, "response head");
        m_headBytes += before - bytes.size();
        if (!whole) {
            // Anything that cannot become "HTTP/1." fails at once instead of waiting for a line end.
            // A lone CR may still become a blank line.
            if (!m_statusSeen && m_line != "\r") {
                // Compares as much as has arrived: "HTT" still fits and waits, "<ht" fails.
                const qsizetype compared = std::min(m_line.size(), kVersionPrefix.size());
                if (QByteArrayView(m_line).first(compared) != kVersionPrefix.first(compared))
                    malformed("invalid status line");
            }
            return;
        }
        // Empties m_line for the next line, while the local copy keeps the views passed below
        // valid.
        const QByteArray line = std::exchange(m_line, {});
        if (!m_statusSeen) {
            if (line.isEmpty()) continue; // blank lines before a status line are tolerated
            acceptStatusLine(line);
        } else if (line.isEmpty()) {
            endOfHead();
        } else {
            acceptHeaderLine(line);
        }
    }
}

// "HTTP/1.x" SP three digits, then SP and a reason phrase, or nothing.
void HttpResponseReader::acceptStatusLine(QByteArrayView line) {
    // The size test must come first, as the others index into the line. In "HTTP/1.1 200 OK" index
    // 7 is the minor version, 8 the space and 9 to 11 the code.
    if (line.size() < 12 || !line.startsWith(kVersionPrefix) || !isDigit(line[7]) || line[8] != ' ')
        malformed("invalid status line");
    const QByteArrayView code = line.sliced(9, 3);
    if (code[0] < '1' || code[0] > '5' || !isDigit(code[1]) || !isDigit(code[2])) malformed("invalid status code");
    if (line.size() > 12 && line[12] != ' ') malformed("invalid status code");
    m_status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    m_statusSeen = true;
}

// The line must not be empty, since front() is read; readHead sends empty lines to endOfHead.
void HttpResponseReader::acceptHeaderLine(QByteArrayView line) {
    if (line.contains('\0')) malformed("invalid header field");
    // A continuation line (obsolete folding) joins the previous value with one space.
    if (isBlank(line.front())) {
        if (m_headers.isEmpty()) malformed("invalid header field");
        const QByteArrayView more = trimmedBlanks(line);
        // "X-A: one" followed by "  two" becomes "one two"; a continuation of blanks alone adds
        // nothing.
        if (!more.isEmpty()) m_headers.last().second += ' ' + more.toByteArray();
        return;
    }
    const qsizetype colon = line.indexOf(':');
    // Refuses both a missing colon (-1) and an empty name (0).
    if (colon <= 0) malformed("invalid header field");
    const QByteArrayView name = line.first(colon);
    if (!isHttpToken(name)) malformed("invalid header field name");
    m_headers.append({name.toByteArray(), trimmedBlanks(line.sliced(colon + 1)).toByteArray()});
}

void HttpResponseReader::endOfHead() {
    // Interim answers (100 Continue, 103 Early Hints) precede the real one.
    if (m_status < 200) {
        m_statusSeen = false;
        m_status = 0;
        m_headers.clear();
        return;
    }
    m_phase = Phase::Body;
    chooseFraming();
    // Completed here because feed's loop stops once bytes is empty, and a response without a body
    // may bring no more.
    if (m_framing == Framing::None || (m_framing == Framing::Length && m_remaining == 0)) complete();
}

// The order of the tests decides: bodyless responses first, whatever their fields say, then
// Transfer-Encoding, then Content-Length, and the close of the connection if neither names a
// framing.
void HttpResponseReader::chooseFraming() {
    if (m_bodyless || m_status == 204 || m_status == 304) {
        m_framing = Framing::None;
        return;
    }
    QList<QByteArray> codings = listValues(m_headers, "transfer-encoding");
    codings.removeIf([](const QByteArray &coding) { return coding.compare("identity", Qt::CaseInsensitive) == 0; });
    if (!codings.isEmpty()) {
        // Chunked framing wins over any Content-Length; another transfer coding cannot be undone here.
        if (codings.size() != 1 || codings.first().compare("chunked", Qt::CaseInsensitive) != 0)
            malformed("unsupported transfer coding");
        m_framing = Framing::Chunked;
        return;
    }
    const QList<QByteArray> lengths = listValues(m_headers, "content-length");
    if (lengths.isEmpty()) {
        m_framing = Framing::UntilClose;
        return;
    }
    for (const QByteArray &length : lengths) {
        // Repeats must match as text: "5, 5" passes, "5, 6" and "5, 05" do not. Eighteen digits
        // fit a qint64, so toLongLong below cannot overflow.
        if (length != lengths.first() || length.size() > 18) malformed("invalid Content-Length");
        // toLongLong alone would accept a sign, as in "+5" or "-1".
        for (char c : length)
            if (!isDigit(c)) malformed("invalid Content-Length");
    }
    m_framing = Framing::Length;
    m_remaining = lengths.first().toLongLong();
    m_announced = m_remaining;
}

void HttpResponseReader::readLengthBody(QByteArrayView &bytes, QByteArray &body) {
    const qsizetype taken = static_cast<qsizetype>(std::min<qint64>(m_remaining, bytes.size()));
    body.append(bytes.first(taken));
    bytes = bytes.sliced(taken);
    m_remaining -= taken;
    if (m_remaining == 0) complete();
}

// "5\r\nhello\r\n0\r\n\r\n" goes through Size (5), Data, DataEnd, Size (0) and Trailer, whose
// empty line completes the response. m_chunkStep and m_line keep the place when a slice ends
// midway.
void HttpResponseReader::readChunkedBody(QByteArrayView &bytes, QByteArray &body) {
    while (!bytes.isEmpty() && m_phase == Phase::Body) {
        switch (m_chunkStep) {
        case ChunkStep::Size:
            if (!takeLine(bytes, kMaxChunkSizeLine, "chunk size line")) return;
            // The line taken out of m_line lives until the call returns, as long as parseChunkSize
            // needs its view.
            m_remaining = parseChunkSize(std::exchange(m_line, {}));
            m_chunkStep = m_remaining == 0 ? ChunkStep::Trailer : ChunkStep::Data;
            break;
        case ChunkStep::Data: {
            const qsizetype taken = static_cast<qsizetype>(std::min<qint64>(m_remaining, bytes.size()));
            body.append(bytes.first(taken));
            bytes = bytes.sliced(taken);
            m_remaining -= taken;
            if (m_remaining == 0) m_chunkStep = ChunkStep::DataEnd;
            break;
        }
        case ChunkStep::DataEnd:
            // Two bytes leave room for just CR LF or LF, so surplus data fails at once instead of
            // piling up in m_line.
            if (!takeLine(bytes, 2, "chunk data")) return;
            if (!std::exchange(m_line, {}).isEmpty()) malformed("chunk data longer than its size");
            m_chunkStep = ChunkStep::Size;
            break;
        case ChunkStep::Trailer: {
            const qsizetype before = bytes.size();
            const bool whole = takeLine(bytes, kMaxTrailerBytes - m_trailerBytes, "trailer section");
            m_trailerBytes += before - bytes.size();
            if (!whole) return;
            // Trailer fields are read past and dropped; the empty line ends the response.
            if (std::exchange(m_line, {}).isEmpty()) complete();
            break;
        }
        }
    }
}

} // namespace nimbral::net
