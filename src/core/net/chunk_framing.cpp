/*
 * Checks chunked framing with a state machine that keeps its place between feeds, so the bytes may
 * be split anywhere. Chunk data is skipped in runs, while size lines and the line ends after data
 * go byte by byte through the switch. Each chunk leads from Size to Data and back; a size of zero
 * leads to Trailers, where feed reads no further, as after a fault.
 */
#include "core/net/chunk_framing.h"

#include <algorithm>
#include <limits>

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

std::optional<const char *> ChunkFraming::fault(const char *what) {
    m_state = State::Faulted;
    return what;
}

// Clears the counters for the next size line and turns the size read into the count of data bytes
// to skip.
void ChunkFraming::sizeLineEnded() {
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

std::optional<const char *> ChunkFraming::feed(QByteArrayView bytes) {
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    while (at < end) {
        if (m_state == State::Trailers || m_state == State::Faulted) return std::nullopt;
        if (m_state == State::Data) {
            // If 4 bytes of a 10-byte chunk are here, m_dataLeft stays at 6 for the next feed.
            const auto taken = std::min<quint64>(m_dataLeft, static_cast<quint64>(end - at));
            at += taken;
            m_dataLeft -= taken;
            if (m_dataLeft == 0) m_state = State::DataEnd;
            continue;
        }
        const char c = *at++;
        switch (m_state) {
        case State::Size:
        case State::Blanks:
        case State::Extension:
        case State::SizeLineEnd:
            if (++m_lineBytes > m_maxLineBytes) return fault("chunk extension too long");
            break;
        default: break;
        }
        switch (m_state) {
        case State::Size:
            if (const int digit = hexValue(c); digit >= 0) {
                // Tested before the multiplication, so the new size still fits in qint64. The
                // digit count also bounds leading zeros, which leave m_size at 0.
                if (++m_digits > kMostSizeDigits || m_size > (std::numeric_limits<qint64>::max() >> 4))
                    return fault("invalid chunk size");
                m_size = m_size * 16 + static_cast<quint64>(digit);
                break;
            }
            // A size line needs at least one digit. After one, the byte that ended the digits is
            // judged by the Blanks rules, where a further digit is a fault: "5 5" fails.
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
            // Extension text is skipped unread, a carriage return included; only the line feed
            // ends it.
            if (c == '\n') sizeLineEnded();
            break;
        case State::SizeLineEnd:
            if (c != '\n') return fault("invalid chunk size");
            sizeLineEnded();
            break;
        case State::DataEnd:
            // A bare line feed is accepted here, as it is after a size.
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
