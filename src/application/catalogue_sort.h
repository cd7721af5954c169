#pragma once

#include "core/async/operation_token.h"
#include "core/async/parallel_for.h"
#include "domain/models/background_release.h"
#include "domain/models/catalog_sort_order.h"

#include <QStringView>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The sort orders of movies and series. The keys are read once per item into small records that sit side by
// side in memory, so the sort compares records instead of chasing every item's texts; reading the keys is the
// first read of each item's derived values, so it goes in slices over several threads.
namespace nimbral::catalogue {

template <typename Item> using ItemList = std::vector<std::shared_ptr<const Item>>;
template <typename Item> using ItemListPtr = std::shared_ptr<const ItemList<Item>>;

// From this many items the controller sorts on `sortThread()` and shows the result when it is ready; a
// smaller list sorts where it is asked for within a fraction of a frame.
inline constexpr std::size_t kBackgroundSortFrom = 5000;
inline constexpr std::size_t kSortKeySliceSize = 8192;

// The thread the controller's large sorts run on, one at a time: a click never waits behind pictures or
// imports on the shared pool, and a superseded sort is told to stop.
QThreadPool &sortThread();

// A title's sort record: eight of its code units packed in order (the first eight, then the next eight for
// titles that tie on them; zeros past the title's end), the title itself, and the item's position for ties.
struct TitleSortKey {
    std::uint64_t head[2];
    const char16_t *text;
    qsizetype size;
    std::size_t position;
};

TitleSortKey titleSortKey(QStringView title, std::size_t position);
// Ascending code units; a title that begins another comes first; equal titles keep their positions' order.
void sortTitleKeys(std::vector<TitleSortKey> &keys);

struct NumericSortKey {
    double key;
    int64_t number;
    std::size_t position;
};
// Key descending, then number ascending, then position.
void sortNumericKeys(std::vector<NumericSortKey> &keys);

// Throws OperationCanceledException once `stop` is set; a null `stop` never stops.
inline void throwIfStopped(const std::atomic_bool *stop) {
    if (stop && stop->load(std::memory_order_relaxed)) throw OperationCanceledException();
}

// keyOf(item, position) for every item, in slices on several threads when the list is long enough.
template <typename Key, typename Item, typename KeyOf>
std::vector<Key> sortKeysOf(const ItemList<Item> &items, KeyOf keyOf, const std::atomic_bool *stop) {
    std::vector<Key> keys(items.size());
    const std::size_t slices = (items.size() + kSortKeySliceSize - 1) / kSortKeySliceSize;
    const auto fill = [&](std::size_t slice) {
        throwIfStopped(stop);
        const std::size_t last = std::min(items.size(), (slice + 1) * kSortKeySliceSize);
        for (std::size_t i = slice * kSortKeySliceSize; i < last; ++i)
            keys[i] = keyOf(*items[i], i);
    };
    if (slices <= 1) {
        if (slices == 1) fill(0);
    } else {
        parallelFor(slices, fill);
    }
    return keys;
}

// A missing rating or year sorts as -1, so items without one come after all that have one.
template <typename Item> double numericSortKey(const Item &item, CatalogSortOrder order) {
    if (order == CatalogSortOrder::ratingDesc) return item.numericRating().value_or(-1.0);
    return item.numericYear() ? static_cast<double>(*item.numericYear()) : -1.0;
}

// The positions of `items` in `order`: title by lower-cased name in code-unit order, equal names in list
// order; rating and year descending with ties by ascending source number, then list order. Empty for the
// source order.
template <typename Item>
std::vector<std::size_t> sortedPositions(const ItemList<Item> &items, CatalogSortOrder order,
                                         const std::atomic_bool *stop) {
    std::vector<std::size_t> positions;
    if (order == CatalogSortOrder::sourceOrder) return positions;
    positions.reserve(items.size());
    if (order == CatalogSortOrder::titleAsc) {
        std::vector<TitleSortKey> keys = sortKeysOf<TitleSortKey, Item>(
            items, [](const Item &item, std::size_t i) { return titleSortKey(item.normalizedName(), i); }, stop);
        throwIfStopped(stop);
        sortTitleKeys(keys);
        for (const TitleSortKey &key : keys)
            positions.push_back(key.position);
        return positions;
    }
    if constexpr (requires(const Item &item) { item.numericRating(); }) {
        std::vector<NumericSortKey> keys = sortKeysOf<NumericSortKey, Item>(
            items,
            [order](const Item &item, std::size_t i) {
                return NumericSortKey{numericSortKey(item, order), item.number(), i};
            },
            stop);
        throwIfStopped(stop);
        sortNumericKeys(keys);
        for (const NumericSortKey &key : keys)
            positions.push_back(key.position);
    }
    return positions;
}

template <typename Item> void sortItems(ItemList<Item> &items, CatalogSortOrder order) {
    const std::vector<std::size_t> positions = sortedPositions<Item>(items, order, nullptr);
    if (positions.size() != items.size()) return;
    ItemList<Item> sorted;
    sorted.reserve(items.size());
    for (const std::size_t position : positions)
        sorted.push_back(std::move(items[position]));
    items.swap(sorted);
}

// The items in `order` as a new list; the list itself in the source order.
template <typename Item> ItemListPtr<Item> sortedCopy(const ItemListPtr<Item> &items, CatalogSortOrder order) {
    if (order == CatalogSortOrder::sourceOrder) return items;
    auto sorted = std::make_shared<ItemList<Item>>(*items);
    sortItems<Item>(*sorted, order);
    return sorted;
}

// A whole base list sorted, and the part of it the user sees (a selection kept from the base in its order)
// sorted the same way; the selection is the base itself when nothing was left out.
template <typename Item> struct SortedLists {
    ItemListPtr<Item> base;
    ItemListPtr<Item> selection;
};

// Sorting the base serves every later search or restriction over it: leaving items out keeps the order.
// For a worker: everything comes in by value and `stop` is its only link to the caller.
template <typename Item>
SortedLists<Item> sortBaseAndSelection(const ItemListPtr<Item> &base, const ItemListPtr<Item> &selection,
                                       CatalogSortOrder order, const std::atomic_bool *stop) {
    const ItemList<Item> &items = *base;
    const std::vector<std::size_t> positions = sortedPositions<Item>(items, order, stop);
    throwIfStopped(stop);
    if (positions.size() != items.size()) return {base, selection};
    auto sorted = std::make_shared<ItemList<Item>>();
    sorted->reserve(items.size());
    for (const std::size_t position : positions)
        sorted->push_back(items[position]);
    // The UI thread lets go of these lists when the next one replaces them.
    const ItemListPtr<Item> sortedBase = releasedInBackground<ItemList<Item>>(std::move(sorted));
    if (selection == base) return {sortedBase, sortedBase};

    // The selection is a subsequence of the base: one walk marks its positions.
    std::vector<std::uint8_t> selected(items.size());
    const ItemList<Item> &chosen = *selection;
    std::size_t next = 0;
    for (std::size_t i = 0; i < items.size() && next < chosen.size(); ++i) {
        if (items[i] != chosen[next]) continue;
        selected[i] = 1;
        ++next;
    }
    auto sortedSelection = std::make_shared<ItemList<Item>>();
    sortedSelection->reserve(chosen.size());
    for (const std::size_t position : positions)
        if (selected[position]) sortedSelection->push_back(items[position]);
    return {sortedBase, releasedInBackground<ItemList<Item>>(std::move(sortedSelection))};
}

} // namespace nimbral::catalogue
