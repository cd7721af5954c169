#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace nimbral {

// The query as the search compares it: trimmed and lower-cased like the records' searched texts, and its
// tokens, the pieces between runs of white space.
struct GlobalSearchQuery {
    static constexpr int kExactScore = 400;
    static constexpr int kPrefixScore = 300;
    static constexpr int kNameScore = 200;
    static constexpr int kElsewhereScore = 100;

    QString text;
    std::vector<QString> tokens; // never empty unless text is

    static GlobalSearchQuery fromRaw(QStringView raw);
    bool isEmpty() const { return text.isEmpty(); }

    // 0 when the haystack lacks the query (one token) or any token; otherwise 400 when the primary text equals
    // the query, 300 when it starts with it, 200 when it contains the query (one token) or every token, else 100.
    static int scoreMatch(QStringView query, QStringView primary, QStringView haystack,
                          const std::vector<QString> &tokens);
};

} // namespace nimbral
