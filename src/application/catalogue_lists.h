#pragma once

#include "application/catalogue_sort.h"
#include "domain/models/catalog_sort_order.h"
#include "domain/models/ordered_map.h"
#include "domain/models/playlist_category.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The catalogue's derived lists as pure functions of their inputs: category lists with the virtual
// entries, and each section's filtered list (base list, restriction, search terms, sort).
namespace nimbral::catalogue {

inline const QString kAllId = QStringLiteral("__all__");
inline const QString kFavoritesId = QStringLiteral("__favorites__");
inline const QString kRecentId = QStringLiteral("__recent__");

// Trimmed, lower-cased and split on runs of white space; none for a blank text.
QStringList normalizedSearchTerms(QStringView text);

// Whether an item's lower-case search text holds every term as a substring.
class SearchTermMatcher {
public:
    explicit SearchTermMatcher(const QStringList &terms);
    bool isEmpty() const { return m_terms.isEmpty(); }
    bool matches(QStringView searchText) const;

private:
    QStringList m_terms;
};

// The document's live categories with "__favorites__" carrying the favourites count and followed by
// "Recently Watched"; without a favourites entry, "Recently Watched" goes second (first in an empty list).
PlaylistCategoryListPtr buildLiveCategories(const PlaylistCategoryList &documentCategories, int64_t favoritesCount,
                                            int64_t recentCount);
// The document's movie or series categories with "Favorites" right after "__all__" (first without one);
// an empty list stays empty.
PlaylistCategoryListPtr buildVodCategories(const PlaylistCategoryList &documentCategories, int64_t favoritesCount);

template <typename Item> const ItemListPtr<Item> &emptyList() {
    static const ItemListPtr<Item> empty = std::make_shared<const ItemList<Item>>();
    return empty;
}

// The list a category id stands for: the whole section for "__all__", its favourites in document order,
// the recent channels where the section has them (`recent` set), else the category's own list; the
// document's own list objects wherever nothing had to be picked out.
template <typename Item>
ItemListPtr<Item> baseListForCategory(const QString &categoryId, const ItemListPtr<Item> &all,
                                      const OrderedMap<QString, ItemListPtr<Item>> &byCategory,
                                      const OrderedSet<QString> &favoriteIds,
                                      const std::function<ItemListPtr<Item>()> &recent) {
    if (categoryId == kAllId) return all;
    if (categoryId == kFavoritesId) {
        if (favoriteIds.empty()) return emptyList<Item>();
        auto favorites = std::make_shared<ItemList<Item>>();
        for (const auto &item : *all)
            if (favoriteIds.contains(item->id())) favorites->push_back(item);
        return favorites;
    }
    if (recent && categoryId == kRecentId) return recent();
    if (const ItemListPtr<Item> *list = byCategory.find(categoryId)) return *list;
    return emptyList<Item>();
}

// From this many items a search matches on the thread pool (the caller takes part), in slices of
// `kSearchSliceSize`: a first search derives every item's search text, and matching is linear in the list.
inline constexpr std::size_t kParallelSearchFrom = 20000;
inline constexpr std::size_t kSearchSliceSize = 8192;

// Whether each item of [first, last) matches, written to `matched` at its position.
template <typename Item>
void matchSlice(const ItemList<Item> &items, std::size_t first, std::size_t last, const SearchTermMatcher &matcher,
                std::vector<std::uint8_t> &matched) {
    for (std::size_t i = first; i < last; ++i) {
        // The records and their texts lie all over memory; asking for them ahead hides the wait. Each stage
        // reads only what an earlier one asked for: the record, then its derived texts, then their characters.
        if (i + 48 < last) __builtin_prefetch(items[i + 48].get());
        if (i + 32 < last) __builtin_prefetch(&items[i + 32]->searchText());
        if (i + 16 < last) __builtin_prefetch(items[i + 16]->searchText().constData());
        matched[i] = matcher.matches(items[i]->searchText()) ? 1 : 0;
    }
}

template <typename Item>
std::vector<std::uint8_t> matchAll(const ItemList<Item> &items, const SearchTermMatcher &matcher) {
    std::vector<std::uint8_t> matched(items.size());
    if (items.size() < kParallelSearchFrom) {
        matchSlice<Item>(items, 0, items.size(), matcher, matched);
        return matched;
    }
    std::vector<std::size_t> slices;
    for (std::size_t first = 0; first < items.size(); first += kSearchSliceSize)
        slices.push_back(first);
    QtConcurrent::blockingMap(slices, [&](std::size_t first) {
        matchSlice<Item>(items, first, std::min(first + kSearchSliceSize, items.size()), matcher, matched);
    });
    return matched;
}

// Items of the base list that are not restricted and match every term, in the base list's order; the base
// list itself when there is nothing to leave out. The restriction is asked on the calling thread.
template <typename Item>
ItemListPtr<Item> selectItems(const ItemListPtr<Item> &base, const std::function<bool(const Item &)> &isRestricted,
                              const QStringList &terms) {
    if (!isRestricted && terms.isEmpty()) return base;
    const SearchTermMatcher matcher(terms);
    const ItemList<Item> &items = *base;
    const std::vector<std::uint8_t> matched =
        matcher.isEmpty() ? std::vector<std::uint8_t>() : matchAll<Item>(items, matcher);
    auto kept = std::make_shared<ItemList<Item>>();
    kept->reserve(matcher.isEmpty() ? items.size()
                                    : static_cast<std::size_t>(std::count(matched.begin(), matched.end(), 1)));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!matched.empty() && !matched[i]) continue;
        if (isRestricted && isRestricted(*items[i])) continue;
        kept->push_back(items[i]);
    }
    // Freeing a large selection is the UI thread's wait when the next one replaces it.
    if (kept->size() >= kBackgroundSortFrom) return releasedInBackground<ItemList<Item>>(std::move(kept));
    return kept;
}

// The selection sorted into a new list; the base list itself when there is nothing to leave out or sort.
template <typename Item>
ItemListPtr<Item> filterAndSort(const ItemListPtr<Item> &base, const std::function<bool(const Item &)> &isRestricted,
                                const QStringList &terms, CatalogSortOrder order) {
    return sortedCopy<Item>(selectItems<Item>(base, isRestricted, terms), order);
}

} // namespace nimbral::catalogue
