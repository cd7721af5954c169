/*
 * Takes the chunked framing out of a body as it arrives, handing chunk data to onData as views
 * into the fed bytes. The state, the size so far and any unfinished trailer line are kept between
 * feeds, so a split may fall anywhere. A chunk of size zero leads to the trailers, which are
 * gathered and checked line by line until an empty line finishes the body. Once finished or
 * faulted, feed ignores what is left and reports no fault.
 */
#include "core/net/chunked_body_decoder.h"

#include "core/net/http_syntax.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace nimbral::net::detail {

namespace {

// As many digits as curl reads into its 64-bit size.
constexpr int kMostSizeDigits = 16;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::optional<const char *> ChunkedBodyDecoder::fault(const char *what) {
    m_state = State::Faulted;
    return what;
}

// A zero size ends the data; any other becomes the count of bytes to hand over, and m_size returns
// to 0 for the next size line.
void ChunkedBodyDecoder::sizeLineEnded() {
    m_lineBytes = 0;
    m_digits = 0;
    if (m_size == 0) {
        m_state = State::Trailers;
        return;
    }
    m_dataLeft = m_size;
    m_size = 0;
    m_state = State::Data;
}

// A trailer is a header field, or a fold that goes on with the one before; an empty line ends them.
std::optional<const char *> ChunkedBodyDecoder::trailerLineEnded() {
    // Takes the gathered line and leaves the member empty for the next one.
    QByteArray line = std::exchange(m_trailerLine, {});
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty()) {
        m_state = State::Finished;
        return std::nullopt;
    }
    // A line that starts with a blank goes on with the field before it, so it is a fault when no
    // field has come yet.
    if (isBlank(line.front())) {
        if (!m_sawTrailer) return fault("invalid trailer field");
        return std::nullopt;
    }
    // In "X-Sum: 1" the colon is at 5, and the 5 characters before it must form a token. No colon
    // gives -1 and an empty name 0, and both are faults.
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !isHttpToken(QByteArrayView(line).first(colon)) || line.contains('\0'))
        return fault("invalid trailer field");
    m_sawTrailer = true;
    return std::nullopt;
}

std::optional<const char *> ChunkedBodyDecoder::feed(QByteArrayView bytes,
                                                     const std::function<bool(QByteArrayView)> &onData) {
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    while (at < end) {
        if (m_state == State::Finished || m_state == State::Faulted) return std::nullopt;
        if (m_state == State::Data) {
            const auto taken = static_cast<qsizetype>(std::min<quint64>(m_dataLeft, static_cast<quint64>(end - at)));
            const QByteArrayView piece(at, taken);
            at += taken;
            m_dataLeft -= static_cast<quint64>(taken);
            // The count and state are brought up to date before onData runs, so they match the
            // bytes taken even when it returns false. That ends this feed without a fault, leaving
            // the rest of the bytes unread.
            if (m_dataLeft == 0) m_state = State::DataEnd;
            if (!onData(piece)) return std::nullopt;
            continue;
        }
        if (m_state == State::Trailers) {
            const char *lineEnd = std::find(at, end, '\n');
            const qint64 taken = (lineEnd == end ? end : lineEnd + 1) - at;
            // Checked before the append, so trailers cannot grow m_trailerLine past what is left
            // of the limit. The line feed counts towards it though it is not stored.
            if (taken > m_trailerBytesLeft) return fault("response head too long");
            m_trailerBytesLeft -= taken;
            m_trailerLine.append(at, static_cast<qsizetype>(lineEnd == end ? taken : taken - 1));
            at += taken;
            // Without a line feed the part stays in m_trailerLine until a later feed completes it.
            if (lineEnd != end)
                if (const std::optional<const char *> failure = trailerLineEnded()) return failure;
            continue;
        }
        const char c = *at++;
        // Counts every byte of a size line, digits and line end included, across feeds; the line
        // end after chunk data is left out.
        if (m_state != State::DataEnd && m_state != State::DataEndLf && ++m_lineBytes > m_maxLineBytes)
            return fault("chunk extension too long");
        switch (m_state) {
        case State::Size:
            if (const int digit = hexValue(c); digit >= 0) {
                // The largest size let through here is max >> 4, and that times 16 plus a digit of
                // 15 is exactly the qint64 maximum.
                if (++m_digits > kMostSizeDigits || m_size > (std::numeric_limits<qint64>::max() >> 4))
                    return fault("invalid chunk size");
                // For "1A" the size goes from 1 to 1 * 16 + 10 = 26.
                m_size = m_size * 16 + static_cast<quint64>(digit);
                break;
            }
            // Reached by the first byte that is not a digit; with digits before it, that same byte
            // is then handled as in Blanks.
            if (m_digits == 0) return fault("invalid chunk size");
            [[fallthrough]];
        case State::Blanks:
            if (isBlank(c))
                m_state = State::Blanks;
            else if (c == ';')
                m_state = State::Extension;
            else if (c == '\r')
                m_state = State::SizeLineEnd;
            else if (c == '\n')
                sizeLineEnded();
            else
                return fault("invalid chunk size");
            break;
        case State::Extension:
            if (c == '\n') sizeLineEnded();
            break;
        case State::SizeLineEnd:
            if (c != '\n') return fault("invalid chunk size");
            sizeLineEnded();
            break;
        // The byte after the counted data must start a line end; anything else means the chunk
        // holds more than its size said.
        case State::DataEnd:
            if (c == '\r')
                m_state = State::DataEndLf;
            else if (c == '\n')
                m_state = State::Size;
            else
                return fault("chunk longer than its size");
            break;
        case State::DataEndLf:
            if (c != '\n') return fault("chunk longer than its size");
            m_state = State::Size;
            break;
        default: break;
        }
    }
    return std::nullopt;
}

} // namespace nimbral::net::detail
