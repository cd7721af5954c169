#include "core/text/control_escape.h"

#include <vector>

namespace nimbral::text {

namespace {

constexpr char16_t kFsi = 0x2068;
constexpr char16_t kPdi = 0x2069;

constexpr bool isIsolateInitiator(char16_t unit) {
    return unit >= 0x2066 && unit <= 0x2068;
}

// Positions of the first-strong isolates that a later pop closes, and of those pops.
std::vector<qsizetype> balancedIsolatePositions(QStringView value) {
    std::vector<qsizetype> dropped;
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t unit = value[i].unicode();
        if (isIsolateInitiator(unit)) {
            open.push_back(i);
        } else if (unit == kPdi && !open.empty()) {
            const qsizetype opener = open.back();
            open.pop_back();
            if (value[opener].unicode() != kFsi) continue;
            dropped.push_back(opener);
            dropped.push_back(i);
        }
    }
    return dropped;
}

bool holdsIsolateOrPop(QStringView value) {
    for (const QChar ch : value)
        if (isIsolateInitiator(ch.unicode()) || ch.unicode() == kPdi) return true;
    return false;
}

} // namespace

QString dropBalancedIsolates(QStringView value) {
    if (!holdsIsolateOrPop(value)) return value.toString();
    std::vector<qsizetype> dropped = balancedIsolatePositions(value);
    if (dropped.empty()) return value.toString();
    std::vector<bool> drop(static_cast<std::size_t>(value.size()), false);
    for (const qsizetype position : dropped)
        drop[static_cast<std::size_t>(position)] = true;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i)
        if (!drop[static_cast<std::size_t>(i)]) out.append(value[i]);
    return out;
}

// A backslash is not doubled. A stranger who writes "\n" as two characters still gets one line and no
// reordering, which is all the escaping is for; doubling would change every Windows path and pattern in
// the log, and it would hide from a later redaction pass a registered secret that holds a backslash.
QString escapeControls(QStringView value) {
    qsizetype first = 0;
    while (first < value.size() && !isEscapedControl(value[first].unicode()))
        ++first;
    if (first == value.size()) return value.toString();

    const QString kept = dropBalancedIsolates(value);
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    QString out;
    out.reserve(kept.size() + 8);
    for (const QChar ch : kept) {
        const char16_t unit = ch.unicode();
        if (!isEscapedControl(unit)) {
            out.append(ch);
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
