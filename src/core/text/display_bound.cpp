#include "core/text/display_bound.h"

#include <QTextBoundaryFinder>
#include <vector>

namespace nimbral::text {

namespace {

constexpr char16_t kIsolateCloser = 0x2069;
constexpr char16_t kEmbeddingCloser = 0x202C;
constexpr char16_t kEllipsisUnit = 0x2026;

// Where the kept start ends: at most `limit` units, not inside a character (a surrogate pair, a letter with its
// marks). Only a short window past the limit is searched, whatever the text's length.
qsizetype cutBefore(QStringView text, qsizetype limit) {
    constexpr qsizetype kWindow = 64;
    const QString window = text.first(std::min(text.size(), limit + kWindow)).toString();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window);
    graphemes.setPosition(limit);
    if (graphemes.isAtBoundary()) return limit;
    const qsizetype previous = graphemes.toPreviousBoundary();
    if (previous > 0) return previous;
    // One character longer than the whole limit: cut it, but never between the halves of a pair.
    return QChar::isLowSurrogate(text[limit].unicode()) ? limit - 1 : limit;
}

} // namespace

QString boundForDisplay(QStringView text, qsizetype limit) {
    if (text.size() <= limit) return text.toString();
    const QStringView kept = text.first(cutBefore(text, std::max<qsizetype>(limit, 1)));

    // The same nesting rules as an isolate's balancing: a PDF closes only an embedding on top, a PDI its isolate
    // and everything opened after it; closers without an opener close nothing.
    std::vector<char16_t> closers;
    for (const QChar ch : kept) {
        const char16_t unit = ch.unicode();
        if (unit == 0x202A || unit == 0x202B || unit == 0x202D || unit == 0x202E) {
            closers.push_back(kEmbeddingCloser);
        } else if (unit >= 0x2066 && unit <= 0x2068) {
            closers.push_back(kIsolateCloser);
        } else if (unit == kEmbeddingCloser) {
            if (!closers.empty() && closers.back() == kEmbeddingCloser) closers.pop_back();
        } else if (unit == kIsolateCloser) {
            auto isolate = closers.end();
            for (auto it = closers.begin(); it != closers.end(); ++it)
                if (*it == kIsolateCloser) isolate = it;
            if (isolate != closers.end()) closers.erase(isolate, closers.end());
        }
    }
    QString out;
    out.reserve(kept.size() + qsizetype(closers.size()) + 1);
    out.append(kept);
    for (auto it = closers.rbegin(); it != closers.rend(); ++it)
        out.append(QChar(*it));
    out.append(QChar(kEllipsisUnit));
    return out;
}

} // namespace nimbral::text
