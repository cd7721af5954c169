/*
 * Percent-encodes text by its UTF-8 bytes and decodes it back. Both encoders run one loop,
 * differing in the marks they keep and what they write for a space. Both decoders share one escape
 * check and gather bytes before decoding UTF-8, because one character may span several escapes, as
 * "é" does in "%C3%A9". On a bad escape the lenient decoder keeps the text and the strict one
 * gives none.
 */
#include "core/text/percent_codec.h"

#include "core/text/ascii.h"
#include "core/text/text.h"

#include <string_view>

namespace nimbral::text {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isAsciiAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

QString percentEncode(QStringView value, std::string_view keptMarks, const char *space) {
    const QByteArray bytes = toUtf8(value);
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (isAsciiAlnum(c) || keptMarks.find(c) != std::string_view::npos) {
            out.append(QLatin1Char(c));
        } else if (c == ' ') {
            out.append(QLatin1StringView(space));
        } else {
            // Where char is signed, a byte above 0x7F is negative and would index outside the
            // table; as unsigned, 0xC3 gives 12 and 3, "C3".
            const auto byte = static_cast<unsigned char>(c);
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(kHexDigits[byte >> 4]));
            out.append(QLatin1Char(kHexDigits[byte & 0x0F]));
        }
    }
    return out;
}

// The byte an escape at `i` stands for, or -1 when "%" is not followed by two hexadecimal digits.
int escapedByteAt(QStringView value, qsizetype i) {
    // Both digits must lie inside the text, so "%4" at its end is no escape.
    if (i + 2 >= value.size()) return -1;
    const int high = hexDigitValue(value[i + 1].unicode());
    const int low = hexDigitValue(value[i + 2].unicode());
    if (high < 0 || low < 0) return -1;
    return high * 16 + low;
}

} // namespace

QString encodeQueryComponent(QStringView value) {
    return percentEncode(value, "-._~", "+");
}

QString encodeComponent(QStringView value) {
    return percentEncode(value, "-._~!*'()", "%20");
}

QString percentDecodeLenient(QStringView value, bool plusAsSpace) {
    QByteArray bytes;
    bytes.reserve(value.size());
    // Start of the plain text not yet copied to `bytes`.
    qsizetype runStart = 0;
    // Text between escapes goes out through toUtf8 so surrogate pairs stay whole.
    auto flushRun = [&](qsizetype end) {
        if (end > runStart) bytes.append(toUtf8(value.sliced(runStart, end - runStart)));
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t unit = value[i].unicode();
        if (unit == '%') {
            const int byte = escapedByteAt(value, i);
            // A bad "%" stays in the pending run and scanning resumes at the next unit, so "%%41"
            // gives "%A".
            if (byte < 0) continue;
            flushRun(i);
            bytes.append(static_cast<char>(byte));
            // Skips the two digits; the loop's own step passes the last one.
            i += 2;
            runStart = i + 1;
        } else if (unit == '+' && plusAsSpace) {
            flushRun(i);
            bytes.append(' ');
            runStart = i + 1;
        }
    }
    flushRun(value.size());
    return decodeUtf8Lenient(bytes);
}

std::optional<QString> percentDecodeStrict(QStringView value) {
    bool escaped = false;
    for (const QChar unit : value) {
        if (unit.unicode() > 0x7F) return std::nullopt;
        escaped = escaped || unit == u'%';
    }
    // ASCII without escapes decodes to itself.
    if (!escaped && !value.isEmpty()) return value.toString();
    // Each escape turns three units into one byte, so the input's length is always enough room.
    QByteArray bytes(value.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t unit = value[i].unicode();
        if (unit != '%') {
            *out++ = static_cast<char>(unit);
            continue;
        }
        const int byte = escapedByteAt(value, i);
        if (byte < 0) return std::nullopt;
        *out++ = static_cast<char>(byte);
        i += 2;
    }
    // Drops the unused tail: "a%20b" fills three of its five bytes.
    bytes.truncate(out - bytes.constData());
    return decodeUtf8Strict(bytes);
}

} // namespace nimbral::text
