#include "core/security/encoded_value_matcher.h"

#include "core/text/ascii.h"
#include "core/text/text.h"

#include <algorithm>

namespace nimbral {

namespace {

// The UTF-8 bytes of the character at `at`, written to `out`; returns how many units it takes.
qsizetype utf8At(QStringView text, qsizetype at, unsigned char (&out)[4], int &byteCount) {
    const char16_t unit = text[at].unicode();
    if (unit < 0x80) {
        out[0] = static_cast<unsigned char>(unit);
        byteCount = 1;
        return 1;
    }
    if (unit < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (unit >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        byteCount = 2;
        return 1;
    }
    if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && QChar::isLowSurrogate(text[at + 1].unicode())) {
        const char32_t code = QChar::surrogateToUcs4(unit, text[at + 1].unicode());
        out[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        byteCount = 4;
        return 2;
    }
    const char16_t encoded = QChar::isSurrogate(unit) ? char16_t(0xFFFD) : unit;
    out[0] = static_cast<unsigned char>(0xE0 | (encoded >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((encoded >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (encoded & 0x3F));
    byteCount = 3;
    return 1;
}

// The positions where a stretch may start, found cheaply, since log lines are long and matches rare: an
// escape, a "+" when the value starts with a space or "+", or a raw character whose UTF-8 form starts with
// the value's first byte. Each kind of unit is searched for at most once past each position.
class StartFinder {
public:
    StartFinder(QStringView text, unsigned char first) : m_text(text), m_first(first) {}

    // The first possible start at or after `from`, or the size of the text.
    qsizetype next(qsizetype from) {
        if (m_first >= 0x80) {
            while (from < m_text.size() && !mayStartRaw(m_text[from].unicode()))
                ++from;
            return from;
        }
        qsizetype at = std::min(nextOf(QChar(m_first), m_nextFirst, from), nextOf(u'%', m_nextEscape, from));
        if (m_first == ' ') at = std::min(at, nextOf(u'+', m_nextPlus, from));
        return at;
    }

private:
    qsizetype nextOf(QChar unit, qsizetype &cached, qsizetype from) const {
        if (cached < from) {
            const qsizetype found = m_text.indexOf(unit, from);
            cached = found < 0 ? m_text.size() : found;
        }
        return cached;
    }

    // For a first byte that starts a multi-byte character. Surrogates are left to the full comparison.
    bool mayStartRaw(char16_t unit) const {
        if (unit == '%' || QChar::isSurrogate(unit)) return true;
        if (unit < 0x80) return false;
        if (unit < 0x800) return (0xC0 | (unit >> 6)) == m_first;
        return (0xE0 | (unit >> 12)) == m_first;
    }

    QStringView m_text;
    unsigned char m_first;
    qsizetype m_nextFirst = -1;
    qsizetype m_nextEscape = -1;
    qsizetype m_nextPlus = -1;
};

} // namespace

EncodedValueMatcher::EncodedValueMatcher(QStringView value) : m_bytes(text::toUtf8(value)) {}

qsizetype EncodedValueMatcher::stretchEndAt(QStringView text, qsizetype from) const {
    const qsizetype size = text.size();
    const auto *expected = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    const qsizetype expectedSize = m_bytes.size();
    if (expectedSize == 0) return -1;

    qsizetype at = from;
    qsizetype matched = 0;
    while (matched < expectedSize) {
        if (at >= size) return -1;
        const char16_t unit = text[at].unicode();
        if (unit == '%' && at + 2 < size) {
            const int high = text::hexDigitValue(text[at + 1].unicode());
            const int low = text::hexDigitValue(text[at + 2].unicode());
            if (high >= 0 && low >= 0) {
                if (expected[matched] != high * 16 + low) return -1;
                ++matched;
                at += 3;
                continue;
            }
        }
        if (unit == '+') {
            if (expected[matched] != '+' && expected[matched] != ' ') return -1;
            ++matched;
            ++at;
            continue;
        }
        unsigned char bytes[4];
        int byteCount = 0;
        const qsizetype units = utf8At(text, at, bytes, byteCount);
        if (matched + byteCount > expectedSize) return -1;
        for (int i = 0; i < byteCount; ++i) {
            if (expected[matched + i] != bytes[i]) return -1;
        }
        matched += byteCount;
        at += units;
    }
    return at;
}

QString EncodedValueMatcher::maskAll(const QString &text, QStringView mask) const {
    if (m_bytes.isEmpty()) return text;
    StartFinder starts(text, static_cast<unsigned char>(m_bytes[0]));
    QString out;
    qsizetype copiedUpTo = 0;
    for (qsizetype at = starts.next(0); at < text.size(); at = starts.next(at)) {
        const qsizetype end = stretchEndAt(text, at);
        if (end < 0) {
            ++at;
            continue;
        }
        if (out.isEmpty()) out.reserve(text.size());
        out.append(QStringView(text).sliced(copiedUpTo, at - copiedUpTo));
        out.append(mask);
        copiedUpTo = at = end;
    }
    if (copiedUpTo == 0) return text;
    out.append(QStringView(text).sliced(copiedUpTo));
    return out;
}

} // namespace nimbral
