/*
 * Appends JSON strings, integers and ready-made trees to the end of the caller's string. Strings
 * are converted from UTF-16 to escaped UTF-8 in one pass over a buffer sized beforehand, so the
 * helpers write through a bare pointer and return the place after their last byte. Commas, colons
 * and brackets are up to the caller, and nothing here checks nesting.
 */
#include "core/json/json_text_writer.h"

#include <charconv>

namespace nimbral::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Bytes a UTF-16 unit can take at most: a control character as \u00xx.
constexpr qsizetype kMaxBytesPerUnit = 6;

char *escapedAscii(char *p, char16_t unit) {
    switch (unit) {
    case u'"': *p++ = '\\'; *p++ = '"'; return p;
    case u'\\': *p++ = '\\'; *p++ = '\\'; return p;
    case u'\b': *p++ = '\\'; *p++ = 'b'; return p;
    case u'\f': *p++ = '\\'; *p++ = 'f'; return p;
    case u'\n': *p++ = '\\'; *p++ = 'n'; return p;
    case u'\r': *p++ = '\\'; *p++ = 'r'; return p;
    case u'\t': *p++ = '\\'; *p++ = 't'; return p;
    default:
        *p++ = '\\';
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = kHex[(unit >> 4) & 0xF];
        *p++ = kHex[unit & 0xF];
        return p;
    }
}

bool needsEscape(char16_t unit) {
    return unit < 0x20 || unit == u'"' || unit == u'\\';
}

// Needs a code of 0x80 or more, as there is no one-byte form here. U+20AC takes the three-byte
// branch and gives E2 82 AC.
char *utf8(char *p, char32_t code) {
    if (code < 0x800) {
        *p++ = static_cast<char>(0xC0 | (code >> 6));
        *p++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (code >> 12));
        *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (code >> 18));
        *p++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return p;
}

} // namespace

void JsonTextWriter::string(QStringView text) {
    const std::size_t start = m_out.size();
    const auto size = static_cast<std::size_t>(text.size());
    // Room for the worst case; the string is cut back to what was written.
    m_out.resize(start + 2 + size * kMaxBytesPerUnit);
    // Taken after the resize, which may move the buffer.
    char *p = m_out.data() + start;
    *p++ = '"';
    const char16_t *units = text.utf16();
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            if (needsEscape(unit)) {
                p = escapedAscii(p, unit);
            } else {
                *p++ = static_cast<char>(unit);
            }
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            p = utf8(p, QChar::surrogateToUcs4(unit, units[i + 1]));
            // The low surrogate was used up with the high one.
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            p = utf8(p, QChar::ReplacementCharacter);
        } else {
            p = utf8(p, unit);
        }
    }
    *p++ = '"';
    // For a letter and a newline, 14 bytes were reserved and 5 are kept, quotes included.
    m_out.resize(static_cast<std::size_t>(p - m_out.data()));
}

void JsonTextWriter::integer(int64_t value) {
    char digits[24];
    // The longest int64_t takes 20 characters with its sign, so 24 are enough and the error code
    // needs no check. No terminator is written; result.ptr marks the end.
    const std::to_chars_result result = std::to_chars(std::begin(digits), std::end(digits), value);
    m_out.append(digits, result.ptr);
}

void JsonTextWriter::value(const Json &value) {
    const QByteArray text = dump(value);
    m_out.append(text.constData(), static_cast<std::size_t>(text.size()));
}

} // namespace nimbral::json
