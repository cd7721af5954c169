/*
 * Reduces revisions, loading flags and source ids to the few values that decide whether a
 * catalogue is rebuilt and whether its grid returns to the top.
 */
#include "presentation/widgets/catalog/catalog_pane_memo.h"

namespace nimbral::CatalogPaneMemo {

uint64_t revisionHash(int64_t continueWatchingRevision, int64_t userActivityRevision) {
    // Converted to unsigned before multiplying, because signed overflow would be undefined. The
    // factor keeps swapped revisions apart: (1, 2) gives 2000007, (2, 1) gives 1000001.
    return static_cast<uint64_t>(continueWatchingRevision) ^
           (static_cast<uint64_t>(userActivityRevision) * uint64_t{1000003});
}

bool isBusy(bool playlistLoading, bool restoringSource, bool backgroundRefreshing, int64_t totalCount) {
    return playlistLoading || restoringSource || (backgroundRefreshing && totalCount == 0);
}

bool isSourceSwitch(const std::optional<QString> &stored, const std::optional<QString> &active) {
    return stored.has_value() && stored != active;
}

} // namespace nimbral::CatalogPaneMemo
