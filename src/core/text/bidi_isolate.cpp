#include "core/text/bidi_isolate.h"

#include "core/text/display_bound.h"

#include <vector>

namespace nimbral::text {

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;
constexpr char16_t kPopDirectionalFormatting = 0x202C;

// LRE, RLE, LRO, RLO.
constexpr bool opensEmbedding(char16_t unit) {
    return unit == 0x202A || unit == 0x202B || unit == 0x202D || unit == 0x202E;
}
// LRI, RLI, FSI.
constexpr bool opensIsolate(char16_t unit) {
    return unit >= 0x2066 && unit <= 0x2068;
}
// Paragraph separators of the bidirectional algorithm, and the line separator Qt breaks lines at.
constexpr bool breaksLine(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || (unit >= 0x1C && unit <= 0x1E) || unit == 0x85 || unit == 0x2028 ||
           unit == 0x2029;
}

} // namespace

QString isolateBidi(QStringView whole) {
    if (whole.isEmpty()) return QString();
    const QString bounded = whole.size() > kShownMessageLimit ? boundForDisplay(whole, kShownMessageLimit) : QString();
    const QStringView piece = bounded.isNull() ? whole : QStringView(bounded);
    enum class Opened : char { embedding, isolate };
    std::vector<Opened> open;
    QString out;
    out.reserve(piece.size() + 2);
    out.append(QChar(kFirstStrongIsolate));
    for (const QChar ch : piece) {
        const char16_t unit = ch.unicode();
        if (breaksLine(unit)) {
            out.append(u' ');
        } else if (opensEmbedding(unit)) {
            open.push_back(Opened::embedding);
            out.append(ch);
        } else if (opensIsolate(unit)) {
            open.push_back(Opened::isolate);
            out.append(ch);
        } else if (unit == kPopDirectionalFormatting) {
            // Inside an isolate of the piece a PDF closes nothing, so only one matching an embedding stays.
            if (open.empty() || open.back() != Opened::embedding) continue;
            open.pop_back();
            out.append(ch);
        } else if (unit == kPopDirectionalIsolate) {
            // A PDI also closes the embeddings opened after its isolate.
            auto isolate = open.end();
            for (auto it = open.begin(); it != open.end(); ++it)
                if (*it == Opened::isolate) isolate = it;
            if (isolate == open.end()) continue;
            open.erase(isolate, open.end());
            out.append(ch);
        } else {
            out.append(ch);
        }
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        out.append(QChar(*it == Opened::isolate ? kPopDirectionalIsolate : kPopDirectionalFormatting));
    out.append(QChar(kPopDirectionalIsolate));
    return out;
}

} // namespace nimbral::text
