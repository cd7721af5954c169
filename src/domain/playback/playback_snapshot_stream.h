#pragma once

#include "domain/playback/playback_snapshot.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace nimbral {

// Synchronous broadcast of snapshots, delivered to every listener in publication order. A snapshot
// published from inside a listener is delivered after the current one has reached every listener, so
// no listener ever sees states out of order.
class PlaybackSnapshotStream {
public:
    using Listener = std::function<void(const PlaybackSnapshot &)>;

    // Ends the listener's subscription when destroyed or reset.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept = default;
        Subscription &operator=(Subscription &&other) noexcept;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription() { reset(); }

        void reset();
        bool isActive() const;

    private:
        friend class PlaybackSnapshotStream;
        explicit Subscription(std::weak_ptr<bool> active) : m_active(std::move(active)) {}
        std::weak_ptr<bool> m_active;
    };

    PlaybackSnapshotStream() = default;
    PlaybackSnapshotStream(const PlaybackSnapshotStream &) = delete;
    PlaybackSnapshotStream &operator=(const PlaybackSnapshotStream &) = delete;

    [[nodiscard]] Subscription subscribe(Listener listener);
    void publish(const PlaybackSnapshot &snapshot);

private:
    struct Entry {
        std::shared_ptr<bool> active;
        Listener listener;
    };

    void deliver(const PlaybackSnapshot &snapshot);

    std::vector<std::shared_ptr<Entry>> m_entries;
    std::deque<PlaybackSnapshot> m_pending;
    bool m_delivering = false;
};

} // namespace nimbral
