/*
 * Turns typed text into a normalised query with its tokens, and scores a record's texts against
 * such a query.
 */
#include "presentation/dialogs/search/global_search_query.h"

#include "core/text/text.h"

namespace nimbral {

GlobalSearchQuery GlobalSearchQuery::fromRaw(QStringView raw) {
    GlobalSearchQuery query;
    query.text = text::toLower(text::trimmedView(raw));
    const QStringView q(query.text);
    qsizetype start = 0;
    // Goes one step past the end so that the last token is closed as well. Adjacent spaces give
    // empty pieces, which the test against `start` drops.
    for (qsizetype i = 0; i <= q.size(); ++i) {
        if (i < q.size() && !text::isRegexSpace(q[i].unicode())) continue;
        if (i > start) query.tokens.push_back(q.sliced(start, i - start).toString());
        start = i + 1;
    }
    return query;
}

int GlobalSearchQuery::scoreMatch(QStringView query, QStringView primary, QStringView haystack,
                                  const std::vector<QString> &tokens) {
    // Comes first because a primary text that starts with the query earns nothing if the haystack
    // lacks a token.
    for (const QString &token : tokens) {
        if (!haystack.contains(token)) return 0;
    }
    if (primary == query) return kExactScore;
    if (primary.startsWith(query)) return kPrefixScore;
    for (const QString &token : tokens) {
        if (!primary.contains(token)) return kElsewhereScore;
    }
    return kNameScore;
}

} // namespace nimbral
