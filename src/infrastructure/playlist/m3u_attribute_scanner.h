#pragma once

#include "infrastructure/playlist/m3u_text_scan.h"

#include <QStringView>

namespace nimbral {

// Every key="value", key='value' or key=value pair of an #EXTINF or #EXTM3U line, left to right, found
// as the pattern ([a-zA-Z0-9_-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s,]+)) finds them, without building
// match objects. The callback gets the key as written and the raw value (quotes removed, not trimmed).
class M3uAttributeScanner {
public:
    template <typename OnAttribute> static void forEach(QStringView text, OnAttribute &&onAttribute) {
        const qsizetype size = text.size();
        qsizetype pos = 0;
        while (pos < size) {
            while (pos < size && !isKeyChar(text[pos].unicode()))
                ++pos;
            if (pos >= size) return;
            const qsizetype keyStart = pos;
            while (pos < size && isKeyChar(text[pos].unicode()))
                ++pos;
            // A failed match from keyStart fails from every later start inside the key too: same tail.
            const qsizetype keyEnd = pos;
            qsizetype valueStart = 0;
            qsizetype valueEnd = 0;
            qsizetype matchEnd = 0;
            if (!matchValue(text, keyEnd, valueStart, valueEnd, matchEnd)) continue;
            onAttribute(text.sliced(keyStart, keyEnd - keyStart), text.sliced(valueStart, valueEnd - valueStart));
            pos = matchEnd;
        }
    }

private:
    static constexpr bool isKeyChar(char16_t unit) { return m3u_scan::isAsciiWordChar(unit) || unit == '-'; }

    static bool matchValue(QStringView text, qsizetype from, qsizetype &valueStart, qsizetype &valueEnd,
                           qsizetype &matchEnd);
};

} // namespace nimbral
