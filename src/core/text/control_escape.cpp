#include "core/text/control_escape.h"

namespace nimbral::text {

// A backslash is not doubled. A stranger who writes "\n" as two characters still gets one line and no
// reordering, which is all the escaping is for; doubling would change every Windows path and pattern in
// the log, and it would hide from a later redaction pass a registered secret that holds a backslash.
QString escapeControls(QStringView value) {
    qsizetype first = 0;
    while (first < value.size() && !isEscapedControl(value[first].unicode()))
        ++first;
    if (first == value.size()) return value.toString();

    static constexpr char16_t kHex[] = u"0123456789abcdef";
    QString out;
    out.reserve(value.size() + 8);
    out.append(value.first(first));
    for (qsizetype i = first; i < value.size(); ++i) {
        const char16_t unit = value[i].unicode();
        if (!isEscapedControl(unit)) {
            out.append(QChar(unit));
            continue;
        }
        switch (unit) {
        case u'\n': out.append(u"\\n"); continue;
        case u'\r': out.append(u"\\r"); continue;
        case u'\t': out.append(u"\\t"); continue;
        default: break;
        }
        if (unit < 0x100) {
            out.append(u"\\x");
            out.append(QChar(kHex[unit >> 4]));
            out.append(QChar(kHex[unit & 0xF]));
        } else {
            out.append(u"\\u");
            for (int shift = 12; shift >= 0; shift -= 4)
                out.append(QChar(kHex[(unit >> shift) & 0xF]));
        }
    }
    return out;
}

} // namespace nimbral::text
