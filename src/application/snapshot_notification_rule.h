#pragma once

#include "domain/playback/playback_snapshot.h"

namespace nimbral {

// What the controller knows besides the two snapshots when it judges an engine snapshot.
struct SnapshotNotificationContext {
    bool upNextVisibleBefore = false;
    bool upNextVisibleAfter = false;
    bool retryStateChanged = false; // the retry attempt or the pending delay moved while taking it in
};

// Whether a snapshot changes what the workspace shows, so that the controller's listeners must hear of
// it: anything but position, buffer, buffering percentage and telemetry. A duration that becomes known
// counts; one that changes afterwards does not.
bool snapshotChangeNeedsNotification(const PlaybackSnapshot &previous, const PlaybackSnapshot &next,
                                     const SnapshotNotificationContext &context);

} // namespace nimbral
