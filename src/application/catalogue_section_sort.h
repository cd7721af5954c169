#pragma once

#include "core/async/operation_token.h"
#include "domain/models/catalog_sort_order.h"

#include <memory>
#include <vector>

namespace nimbral {

class PlaylistDocument;

// The sort of one section's list (movies or series) that runs on a worker, and the sorted base list it
// leaves: a later search, restriction or favourite over the same base is picked out of it at once, since
// leaving items out keeps their order.
template <typename Item> struct CatalogueSectionSort {
    using List = std::shared_ptr<const std::vector<std::shared_ptr<const Item>>>;

    CatalogueSectionSort() = default;
    CatalogueSectionSort(const CatalogueSectionSort &) = delete;
    CatalogueSectionSort &operator=(const CatalogueSectionSort &) = delete;
    // A sort still running stops at its next step instead of holding the end of the process.
    ~CatalogueSectionSort() { running.cancelCurrent(); }

    LatestOperationTracker running;
    const PlaylistDocument *document = nullptr; // only compared, to let go of a library no longer shown
    List base;
    CatalogSortOrder order = CatalogSortOrder::sourceOrder;
    List sortedBase;

    bool holds(const List &list, CatalogSortOrder sortOrder) const {
        return sortedBase && base == list && order == sortOrder;
    }
    void forget() {
        document = nullptr;
        base.reset();
        sortedBase.reset();
    }
};

} // namespace nimbral
