/*
 * Turns the raw text of an XML element into plain text. cleanXmlElementText trims it, takes off
 * CDATA markers, decodes entities and trims again. Decoding replaces the named entities first and
 * then resolves the remaining numeric references in one pass.
 */
#include "infrastructure/epg/xmltv_element_scanner.h"

namespace nimbral::xmltv {

namespace {

using namespace Qt::StringLiterals;

constexpr char32_t kLargestCodePoint = 0x10FFFF;

// Returns -1 for anything but a digit of the base, which ends the caller's digit loop.
int digitValue(char16_t c, bool hexadecimal) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (!hexadecimal) return -1;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

void appendCodePoint(QString &out, char32_t code) {
    if (code <= 0xFFFF) {
        // Surrogate codes stay single units, as written.
        out.append(QChar(static_cast<char16_t>(code)));
        return;
    }
    // Beyond 0xFFFF a character takes two UTF-16 units: 0x1F600 becomes D83D DE00.
    out.append(QChar(QChar::highSurrogate(code)));
    out.append(QChar(QChar::lowSurrogate(code)));
}

// Every match of &#(?:x([0-9a-fA-F]+)|(\d+)); left to right; a number outside 1..U+10FFFF stays as written.
QString decodeNumericReferences(const QString &text) {
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (text[i] == u'&' && i + 1 < size && text[i + 1] == u'#') {
            qsizetype j = i + 2;
            const bool hexadecimal = j < size && text[j] == u'x';
            if (hexadecimal) ++j;
            const qsizetype digitsBegin = j;
            char32_t value = 0;
            bool tooLarge = false;
            for (int digit; j < size && (digit = digitValue(text[j].unicode(), hexadecimal)) >= 0; ++j) {
                // Further digits are skipped but no longer added, so value cannot overflow and the
                // whole reference can be copied as written.
                if (tooLarge) continue;
                value = value * (hexadecimal ? 16 : 10) + static_cast<char32_t>(digit);
                tooLarge = value > kLargestCodePoint;
            }
            // For &#x41; value goes 4, then 4 * 16 + 1 = 65, an A. Without digits or the semicolon
            // only the ampersand is copied and scanning resumes right after it, so &#&#65; gives
            // &#A.
            if (j > digitsBegin && j < size && text[j] == u';') {
                if (!tooLarge && value >= 1)
                    appendCodePoint(out, value);
                else
                    out.append(QStringView(text).sliced(i, j + 1 - i));
                i = j + 1;
                continue;
            }
        }
        out.append(text[i]);
        ++i;
    }
    return out;
}

} // namespace

QString trimmed(QString text) {
    // The empty check comes first because front() and back() need a character.
    if (text.isEmpty() || (!text::isTrimSpace(text.front().unicode()) && !text::isTrimSpace(text.back().unicode())))
        return text;
    return text::trim(text);
}

QString decodeXmlEntities(QString text) {
    if (!text.contains(u'&')) return text;
    // Runs first, so its result feeds the replacements below: &amp;quot; becomes &quot; and then a
    // quotation mark.
    text.replace("&amp;"_L1, "&"_L1);
    text.replace("&lt;"_L1, "<"_L1);
    text.replace("&gt;"_L1, ">"_L1);
    text.replace("&quot;"_L1, "\""_L1);
    text.replace("&apos;"_L1, "'"_L1);
    text.replace("&#39;"_L1, "'"_L1);
    text.replace("&#039;"_L1, "'"_L1);
    text.replace("&nbsp;"_L1, " "_L1);
    if (!text.contains("&#"_L1)) return text;
    return decodeNumericReferences(text);
}

QString cleanXmlElementText(QString text) {
    static constexpr QLatin1StringView kCdataOpen("<![CDATA[");
    static constexpr QLatin1StringView kCdataClose("]]>");
    QString cleaned = trimmed(std::move(text));
    if (cleaned.isEmpty()) return cleaned;
    // The closing marker holds no [, so the two cannot overlap and the sliced length is never
    // negative.
    if (cleaned.startsWith(kCdataOpen) && cleaned.endsWith(kCdataClose)) {
        cleaned = text::trim(
            QStringView(cleaned).sliced(kCdataOpen.size(), cleaned.size() - kCdataOpen.size() - kCdataClose.size()));
    } else if (cleaned.contains(u'<') && cleaned.contains(kCdataOpen)) {
        // Markers inside a longer text are removed while the text around them stays.
        cleaned.remove(kCdataOpen);
        cleaned.remove(kCdataClose);
    }
    // Decoding can leave new spaces at the ends, for example from &nbsp;, hence the second trim.
    return trimmed(decodeXmlEntities(std::move(cleaned)));
}

} // namespace nimbral::xmltv
