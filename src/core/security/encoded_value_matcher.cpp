#include "core/security/encoded_value_matcher.h"

#include "core/text/text.h"

namespace nimbral {

namespace {

int hexValue(char16_t unit) {
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    return -1;
}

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
            const int high = hexValue(text[at + 1].unicode());
            const int low = hexValue(text[at + 2].unicode());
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
    QString out;
    qsizetype copiedUpTo = 0;
    for (qsizetype at = 0; at < text.size();) {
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
