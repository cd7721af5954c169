#pragma once

#include "domain/models/catalog_poster_size.h"
#include "domain/models/catalog_sort_order.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace nimbral::CatalogPaneMemo {

// The 14 inputs whose change rebuilds a catalogue, in the order they are compared: lists by identity, the
// rest by value.
struct Keys {
    const void *items = nullptr;
    int64_t totalCount = 0;
    QString paneCategoryId;
    QString sectionCategoryId; // the selected category of the controller's current section
    std::optional<QString> activeSourceId;
    bool busy = false;
    CatalogSortOrder sortOrder = CatalogSortOrder::sourceOrder;
    CatalogPosterSize posterSize = CatalogPosterSize::medium;
    QString searchQuery;
    std::optional<QString> sectionError;
    std::optional<QString> playingChannelId;
    uint64_t revisionHash = 0;
    const void *continueWatching = nullptr;
    QString locale;

    bool operator==(const Keys &) const = default;
};

// Continue-watching revision XOR user-activity revision × 1000003, wrapping in 64 bits.
uint64_t revisionHash(int64_t continueWatchingRevision, int64_t userActivityRevision);

// A foreground import or a restore runs, or a silent refresh runs while the section is still empty.
bool isBusy(bool playlistLoading, bool restoringSource, bool backgroundRefreshing, int64_t totalCount);

// Switching from one source to another, not from none to one, sends the grid back to its top.
bool isSourceSwitch(const std::optional<QString> &stored, const std::optional<QString> &active);

} // namespace nimbral::CatalogPaneMemo
