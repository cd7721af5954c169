/*
 * Turns search text into terms, tests item texts against them, and builds category lists with
 * counted virtual entries. The terms are lower-cased here but the matcher compares code units
 * exactly, so the text it is given must be lower-case already. The builders leave the document's
 * list untouched: they share its category objects and put newly made virtual ones beside them in a
 * new list.
 */
#include "application/catalogue_lists.h"

#include "core/text/text.h"

namespace nimbral::catalogue {

QStringList normalizedSearchTerms(QStringView text) {
    const QString lowered = text::toLower(text::trimmedView(text));
    QStringList terms;
    qsizetype start = -1;
    // Runs one step past the text, where the end counts as a space, so a term with nothing after
    // it is still closed: "ab cd" yields "ab" at i = 2 and "cd" at i = 5. The size test comes
    // first so that `at` is not asked for the end.
    for (qsizetype i = 0; i <= lowered.size(); ++i) {
        const bool space = i == lowered.size() || text::isRegexSpace(lowered.at(i).unicode());
        if (space && start >= 0) {
            terms.append(lowered.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return terms;
}

SearchTermMatcher::SearchTermMatcher(const QStringList &terms) : m_terms(terms) {}

// A plain scan for the first unit, then a compare: the texts are short, so this beats building search
// tables, and the item's text is read once from memory.
bool SearchTermMatcher::matches(QStringView searchText) const {
    const char16_t *text = reinterpret_cast<const char16_t *>(searchText.utf16());
    for (const QString &term : m_terms) {
        // An empty term rules nothing out, and without this skip `rest` would wrap round to a huge
        // length.
        if (term.isEmpty()) continue;
        const char16_t *pattern = reinterpret_cast<const char16_t *>(term.utf16());
        const char16_t first = pattern[0];
        const std::size_t rest = static_cast<std::size_t>(term.size() - 1);
        // The last start at which the term still fits: 5 units of text and a term of 3 give starts
        // 0 to 2. It is negative for a term longer than the text, so the loop doesn't run and the
        // match fails.
        const qsizetype last = searchText.size() - term.size();
        bool found = false;
        for (qsizetype i = 0; i <= last && !found; ++i)
            found = text[i] == first && std::char_traits<char16_t>::compare(text + i + 1, pattern + 1, rest) == 0;
        if (!found) return false;
    }
    return true;
}

namespace {

PlaylistCategoryPtr virtualCategory(const QString &id, const QString &name, int64_t count) {
    return std::make_shared<const PlaylistCategory>(
        PlaylistCategory::Fields{.id = id, .name = name, .itemCount = count, .isVirtual = true});
}

} // namespace

PlaylistCategoryListPtr buildLiveCategories(const PlaylistCategoryList &documentCategories, int64_t favoritesCount,
                                            int64_t recentCount) {
    const PlaylistCategoryPtr recent = virtualCategory(kRecentId, QStringLiteral("Recently Watched"), recentCount);
    auto categories = std::make_shared<PlaylistCategoryList>();
    categories->reserve(documentCategories.size() + 1);
    bool hadFavorites = false;
    for (const PlaylistCategoryPtr &category : documentCategories) {
        // Dropped because a fresh entry with the current count is added below; keeping both would
        // list the id twice.
        if (category->id() == kRecentId) continue;
        if (category->id() == kFavoritesId) {
            hadFavorites = true;
            categories->push_back(virtualCategory(kFavoritesId, category->name(), favoritesCount));
            categories->push_back(recent);
            continue;
        }
        categories->push_back(category);
    }
    // Tests the new list, not the document's: one that held only the recent entry leaves nothing
    // here, and begin() + 1 would then lie past the end.
    if (!hadFavorites) categories->insert(categories->begin() + (categories->empty() ? 0 : 1), recent);
    return categories;
}

PlaylistCategoryListPtr buildVodCategories(const PlaylistCategoryList &documentCategories, int64_t favoritesCount) {
    auto categories = std::make_shared<PlaylistCategoryList>();
    if (documentCategories.empty()) return categories;
    const PlaylistCategoryPtr favorites = virtualCategory(kFavoritesId, QStringLiteral("Favorites"), favoritesCount);
    categories->reserve(documentCategories.size() + 1);
    bool hadAll = false;
    for (const PlaylistCategoryPtr &category : documentCategories) {
        if (category->id() == kFavoritesId) continue;
        categories->push_back(category);
        if (category->id() == kAllId) {
            hadAll = true;
            categories->push_back(favorites);
        }
    }
    if (!hadAll) categories->insert(categories->begin(), favorites);
    return categories;
}

} // namespace nimbral::catalogue
