/*
 * Matches the part of an attribute after its key, an equals sign with optional space around it and
 * a quoted or bare value, and reports the value as offsets into the text.
 */
#include "infrastructure/playlist/m3u_attribute_scanner.h"

namespace nimbral {

bool M3uAttributeScanner::matchValue(QStringView text, qsizetype from, qsizetype &valueStart, qsizetype &valueEnd,
                                     qsizetype &matchEnd) {
    const qsizetype size = text.size();
    qsizetype i = from;
    while (i < size && m3u_scan::isEcmaSpace(text[i].unicode()))
        ++i;
    if (i >= size || text[i] != u'=') return false;
    ++i;
    while (i < size && m3u_scan::isEcmaSpace(text[i].unicode()))
        ++i;
    if (i >= size) return false;

    const QChar first = text[i];
    if (first == u'"' || first == u'\'') {
        // The value ends at the same kind of quote that opened it, so "it's" in double quotes
        // keeps its apostrophe.
        const qsizetype close = m3u_scan::indexOfAscii(text, first.unicode(), i + 1);
        if (close >= 0) {
            valueStart = i + 1;
            valueEnd = close;
            matchEnd = close + 1;
            return true;
        }
        // An unclosed quote falls through to the bare form, which takes the quote as a character.
    }
    qsizetype end = i;
    while (end < size && !m3u_scan::isEcmaSpace(text[end].unicode()) && text[end] != u',')
        ++end;
    // Nothing before a comma is no value: "key=,x" fails here and leaves the output offsets unset.
    if (end == i) return false;
    valueStart = i;
    valueEnd = end;
    matchEnd = end;
    return true;
}

} // namespace nimbral
