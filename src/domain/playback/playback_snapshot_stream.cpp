/*
 * Queues snapshots and hands them to listeners one at a time. The outermost publish drains the
 * queue, while a publish from inside a listener only adds to it. Stream and Subscription share a
 * flag per listener; clearing it ends delivery, and the entry itself is removed at the next
 * deliver.
 */
#include "domain/playback/playback_snapshot_stream.h"

#include <algorithm>

namespace nimbral {

PlaybackSnapshotStream::Subscription &PlaybackSnapshotStream::Subscription::operator=(Subscription &&other) noexcept {
    if (this != &other) {
        reset();
        m_active = std::move(other.m_active);
    }
    return *this;
}

void PlaybackSnapshotStream::Subscription::reset() {
    // The lock fails once the entry is gone, so a subscription may outlive the stream.
    if (std::shared_ptr<bool> active = m_active.lock()) *active = false;
    m_active.reset();
}

bool PlaybackSnapshotStream::Subscription::isActive() const {
    std::shared_ptr<bool> active = m_active.lock();
    return active && *active;
}

PlaybackSnapshotStream::Subscription PlaybackSnapshotStream::subscribe(Listener listener) {
    auto entry = std::make_shared<Entry>(Entry{std::make_shared<bool>(true), std::move(listener)});
    m_entries.push_back(entry);
    return Subscription(entry->active);
}

void PlaybackSnapshotStream::publish(const PlaybackSnapshot &snapshot) {
    m_pending.push_back(snapshot);
    if (m_delivering) return;
    m_delivering = true;
    try {
        while (!m_pending.empty()) {
            const PlaybackSnapshot next = std::move(m_pending.front());
            m_pending.pop_front();
            deliver(next);
        }
    } catch (...) {
        // A throwing listener also discards the snapshots still queued; resetting m_delivering
        // lets later publishes deliver again.
        m_pending.clear();
        m_delivering = false;
        throw;
    }
    m_delivering = false;
}

void PlaybackSnapshotStream::deliver(const PlaybackSnapshot &snapshot) {
    std::erase_if(m_entries, [](const std::shared_ptr<Entry> &entry) { return !*entry->active; });
    // A copy, so listeners may subscribe or unsubscribe while this snapshot is delivered.
    const std::vector<std::shared_ptr<Entry>> receivers = m_entries;
    for (const std::shared_ptr<Entry> &entry : receivers) {
        // Checked again because an earlier listener may have ended this subscription during the
        // same delivery.
        if (*entry->active) entry->listener(snapshot);
    }
}

} // namespace nimbral
