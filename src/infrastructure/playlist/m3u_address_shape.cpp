#include "infrastructure/playlist/m3u_address_shape.h"

#include "core/text/ascii.h"
#include "core/uri/uri.h"
#include "infrastructure/playlist/m3u_text_scan.h"

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace nimbral {

namespace {

using m3u_scan::equalsAsciiIgnoringCase;
using m3u_scan::isAsciiDigit;
using text::isAsciiLetter;
using text::isHexDigit;

// Where the authority after "//" ends (its first "/", "?" or "#"), its last "@" and the first ":" after
// that "@" (-1 when there is none), found in one pass.
struct AuthorityMarks {
    qsizetype end = 0;
    qsizetype lastAt = -1;
    qsizetype portColon = -1;

    // False once the unit ends the authority.
    bool visit(qsizetype at, char16_t unit) {
        if (unit == '/' || unit == '?' || unit == '#') {
            end = at;
            return false;
        }
        if (unit == '@') {
            lastAt = at;
            portColon = -1;
        } else if (unit == ':' && portColon < 0) {
            portColon = at;
        }
        return true;
    }
};

AuthorityMarks authorityMarks(QStringView rest) {
    const char16_t *units = rest.utf16();
    const qsizetype size = rest.size();
    AuthorityMarks marks;
    qsizetype at = 0;
#ifdef __SSE2__
    // Only the units that matter stop the scan: eight units are tested for all five at once.
    const auto equal = [](__m128i block, char16_t unit) {
        return _mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(unit)));
    };
    for (; at + 8 <= size; at += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        const __m128i marked =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(equal(block, u'/'), equal(block, u'?')), equal(block, u'#')),
                         _mm_or_si128(equal(block, u'@'), equal(block, u':')));
        for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(marked)) & 0x5555u; hits != 0; hits &= hits - 1) {
            const qsizetype hit = at + (__builtin_ctz(hits) >> 1);
            if (!marks.visit(hit, units[hit])) return marks;
        }
    }
#endif
    for (; at < size; ++at) {
        if (!marks.visit(at, units[at])) return marks;
    }
    marks.end = size;
    return marks;
}

bool isValidScheme(QStringView text) {
    if (text.isEmpty() || !isAsciiLetter(text[0].unicode())) return false;
    for (const QChar unit : text) {
        const char16_t c = unit.unicode();
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool isValidPort(QStringView text) {
    int value = 0;
    for (const QChar unit : text) {
        if (!isAsciiDigit(unit.unicode())) return false;
        value = value * 10 + (unit.unicode() - '0');
        if (value > 65535) return false;
    }
    return true;
}

// RFC 3986 pchar plus "/", the set a parsed path keeps as written.
constexpr bool isPathCharSlow(char16_t c) {
    if (isAsciiLetter(c) || isAsciiDigit(c)) return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/': return true;
    default: return false;
    }
}

// What a path unit below 128 is to lowerEncodedPath: a unit kept as written (with its lower case), the
// end of the path, an escape, or anything else.
enum class PathUnit : uint8_t { other, kept, end, escape };

struct PathUnitTable {
    PathUnit kinds[128] = {};
    char16_t lower[128] = {};
    constexpr PathUnitTable() {
        for (char16_t c = 0; c < 128; ++c) {
            kinds[c] = c == '?' || c == '#' ? PathUnit::end
                       : c == '%'           ? PathUnit::escape
                       : isPathCharSlow(c)  ? PathUnit::kept
                                            : PathUnit::other;
            lower[c] = m3u_scan::asciiLower(c);
        }
    }
};

constexpr PathUnitTable kPathUnits;

// Lower-cases the units from the start that a parsed path keeps as written, eight at a time, into `out`;
// returns how many it did (a multiple of eight). The kept units below 128 are "!", "$", "&" to ";", "=",
// "@" to "Z", "_", "a" to "z" and "~"; "?", "#" and "%" are left to the unit-by-unit loop.
qsizetype keptPrefixLowered(const char16_t *units, qsizetype size, char16_t *out) {
    qsizetype done = 0;
#ifdef __SSE2__
    const auto within = [](__m128i block, short low, short high) {
        return _mm_and_si128(_mm_cmpgt_epi16(block, _mm_set1_epi16(static_cast<short>(low - 1))),
                             _mm_cmplt_epi16(block, _mm_set1_epi16(static_cast<short>(high + 1))));
    };
    const auto equal = [](__m128i block, short unit) { return _mm_cmpeq_epi16(block, _mm_set1_epi16(unit)); };
    for (; done + 8 <= size; done += 8) {
        // Units from 0x8000 on compare as negative numbers and fall outside every range.
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + done));
        const __m128i ranges =
            _mm_or_si128(_mm_or_si128(within(block, '&', ';'), within(block, '@', 'Z')), within(block, 'a', 'z'));
        const __m128i singles =
            _mm_or_si128(_mm_or_si128(equal(block, '!'), equal(block, '$')),
                         _mm_or_si128(_mm_or_si128(equal(block, '='), equal(block, '_')), equal(block, '~')));
        if (_mm_movemask_epi8(_mm_or_si128(ranges, singles)) != 0xFFFF) break;
        const __m128i upper = _mm_and_si128(within(block, 'A', 'Z'), _mm_set1_epi16(0x20));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + done), _mm_add_epi16(block, upper));
    }
#else
    Q_UNUSED(units);
    Q_UNUSED(size);
    Q_UNUSED(out);
#endif
    return done;
}

} // namespace

std::optional<M3uAddressShape> M3uAddressShape::scan(QStringView address) {
    M3uAddressShape shape;
    shape.m_text = address;
    QStringView rest = address;

    qsizetype delimiter = 0;
    while (delimiter < rest.size()) {
        const char16_t c = rest[delimiter].unicode();
        if (c == ':' || c == '/' || c == '?' || c == '#') break;
        ++delimiter;
    }
    if (delimiter < rest.size() && rest[delimiter] == u':') {
        const QStringView scheme = rest.first(delimiter);
        if (!isValidScheme(scheme)) return std::nullopt;
        shape.m_hasScheme = true;
        shape.m_scheme = scheme;
        rest = rest.sliced(delimiter + 1);
    }

    // Two unit tests: QStringView::startsWith with a text is a call into Qt for every address.
    if (rest.size() >= 2 && rest[0] == u'/' && rest[1] == u'/') {
        rest = rest.sliced(2);
        const AuthorityMarks marks = authorityMarks(rest);
        const qsizetype hostStart = marks.lastAt + 1;
        const QStringView hostPort = rest.sliced(hostStart, marks.end - hostStart);
        rest = rest.sliced(marks.end);
        if (hostPort.startsWith(u'[')) {
            // IP literals have their own grammar; Uri owns it.
            if (!Uri::parse(address)) return std::nullopt;
            const qsizetype close = hostPort.indexOf(u']');
            shape.m_host = hostPort.sliced(1, close - 1);
        } else {
            const qsizetype colon = marks.portColon < 0 ? -1 : marks.portColon - hostStart;
            shape.m_host = colon < 0 ? hostPort : hostPort.first(colon);
            if (colon >= 0 && !isValidPort(hostPort.sliced(colon + 1))) return std::nullopt;
        }
    }
    shape.m_rest = rest;
    return shape;
}

bool M3uAddressShape::isWebScheme() const {
    if (!m_hasScheme) return false;
    return equalsAsciiIgnoringCase(m_scheme, u"http") || equalsAsciiIgnoringCase(m_scheme, u"https");
}

bool M3uAddressShape::isStreamScheme() const {
    if (isWebScheme()) return true;
    if (!m_hasScheme) return false;
    return equalsAsciiIgnoringCase(m_scheme, u"rtmp") || equalsAsciiIgnoringCase(m_scheme, u"rtsp") ||
           equalsAsciiIgnoringCase(m_scheme, u"udp") || equalsAsciiIgnoringCase(m_scheme, u"rtp");
}

QStringView M3uAddressShape::beforeQuery() const {
    qsizetype end = 0;
    while (end < m_rest.size() && m_rest[end] != u'?' && m_rest[end] != u'#')
        ++end;
    return m_text.first(m_text.size() - m_rest.size() + end);
}

void M3uAddressShape::lowerEncodedPath(QString &out) const {
    // A path that parsing keeps as written (the usual case) is lower-cased in the same pass that checks it
    // and finds its end, the query or the fragment.
    const qsizetype restSize = m_rest.size();
    out.resize(restSize);
    char16_t *data = reinterpret_cast<char16_t *>(out.data());
    const char16_t *units = m_rest.utf16();
    qsizetype size = keptPrefixLowered(units, restSize, data);
    bool asWritten = true;
    while (size < restSize && asWritten) {
        const char16_t c = units[size];
        const PathUnit kind = c < 128 ? kPathUnits.kinds[c] : PathUnit::other;
        if (kind == PathUnit::end) break;
        if (kind == PathUnit::escape) {
            asWritten = size + 2 < restSize && isHexDigit(units[size + 1]) && isHexDigit(units[size + 2]);
        } else {
            asWritten = kind == PathUnit::kept;
        }
        data[size++] = c < 128 ? kPathUnits.lower[c] : c;
    }
    if (asWritten) {
        out.truncate(size);
        return;
    }

    // The encoded path is ASCII, so lower-casing ASCII letters is the whole locale-free mapping.
    const std::optional<Uri> parsed = Uri::parse(m_text);
    const QString encoded = parsed ? parsed->path() : QString();
    out.resize(encoded.size());
    data = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < encoded.size(); ++i)
        data[i] = m3u_scan::asciiLower(encoded[i].unicode());
}

} // namespace nimbral
