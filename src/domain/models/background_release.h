#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace nimbral {

namespace detail {
// Runs the job on the one thread that frees collections, in the order given; at once when that thread is
// already gone (the process is ending).
void runOnReleaseThread(std::function<void()> job);
} // namespace detail

// Returns once every collection handed to the background so far is freed (benchmarks, tests).
void waitForBackgroundReleases();

// Freeing the collections of a large document takes long (a million records: over half a second), and the
// last holder is usually the UI thread replacing the document. A collection shared through
// releasedInBackground is freed by a background thread instead, whichever thread lets go of it last.
template <typename T> class BackgroundRelease {
public:
    explicit BackgroundRelease(std::shared_ptr<const T> collection) : m_collection(std::move(collection)) {}

    void operator()(const T *) {
        detail::runOnReleaseThread([collection = std::move(m_collection)]() mutable { collection.reset(); });
    }

private:
    std::shared_ptr<const T> m_collection;
};

// The same collection (the same object, so identity checks still hold), now freed in the background.
template <typename T> std::shared_ptr<const T> releasedInBackground(std::shared_ptr<const T> collection) {
    if (!collection || std::get_deleter<BackgroundRelease<T>>(collection)) return collection;
    const T *items = collection.get();
    return std::shared_ptr<const T>(items, BackgroundRelease<T>(std::move(collection)));
}

} // namespace nimbral
