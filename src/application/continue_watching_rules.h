#pragma once

#include "domain/models/continue_watching_entry.h"
#include "domain/models/source_user_activity.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace nimbral {

using ContinueWatchingList = std::vector<ContinueWatchingEntry>;
using ContinueWatchingListPtr = std::shared_ptr<const ContinueWatchingList>;

namespace continue_watching {

// The active source keeps at most this many resume points.
inline constexpr std::size_t kMaxActiveEntries = 60;

// Whole seconds of position P and duration D: ended, at or past the end, or at 98 % with at most 60 s left.
bool isFinished(bool playbackEnded, int64_t positionSeconds, int64_t durationSeconds);

// False when the key was absent; the other entries keep their order.
bool eraseEntry(ContinueWatchingMap &map, const QString &contentKey);

// Removes the entry with the oldest `updatedAt` while more than `limit` remain; of equal times the later
// one in map order goes, so on a frozen clock the newest arrival is the one dropped.
void evictOldestBeyond(ContinueWatchingMap &map, std::size_t limit);

} // namespace continue_watching

} // namespace nimbral
