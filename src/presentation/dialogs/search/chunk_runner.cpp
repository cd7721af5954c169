/*
 * Offers two ways to run numbered chunks, in the calling thread or over a shared pool, and a
 * wrapper that adds cancellation and exceptions to either. The wrapper catches inside each chunk
 * and rethrows only after the runner has returned.
 */
#include "presentation/dialogs/search/chunk_runner.h"

#include "core/async/operation_token.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <exception>
#include <numeric>
#include <vector>

namespace nimbral {

ChunkRunner sequentialChunkRunner() {
    return [](int count, const std::function<void(int)> &body) {
        for (int i = 0; i < count; ++i)
            body(i);
    };
}

namespace {

// Helpers of the thread that splits the work, which takes chunks too. One core stays free for the UI thread,
// which would otherwise lose its turn to the scan now and then.
class ChunkPool : public QThreadPool {
public:
    // With eight cores this gives six helpers, seven threads with the caller. The lower bound
    // keeps one helper where the subtraction gives zero or less.
    ChunkPool() { setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 2)); }
};

QThreadPool &chunkPool() {
    static ChunkPool pool;
    return pool;
}

} // namespace

ChunkRunner threadPoolChunkRunner() {
    return [](int count, const std::function<void(int)> &body) {
        // A single chunk runs in place, without the cost of the pool.
        if (count <= 1) {
            if (count == 1) body(0);
            return;
        }
        std::vector<int> chunks(static_cast<std::size_t>(count));
        std::iota(chunks.begin(), chunks.end(), 0);
        QtConcurrent::blockingMap(&chunkPool(), chunks, [&body](int chunk) { body(chunk); });
    };
}

void runChunksChecked(const ChunkRunner &runChunks, int count, const std::function<void(int)> &body,
                      const std::atomic_bool *canceled) {
    // A null flag means the run cannot be canceled.
    const auto isCanceled = [canceled] { return canceled && canceled->load(std::memory_order_relaxed); };
    // One slot per chunk lets threads store errors without a lock. The lowest chunk number wins
    // later, not the earliest throw.
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(count));
    runChunks(count, [&](int chunk) {
        if (isCanceled()) return;
        try {
            body(chunk);
        } catch (...) {
            errors[static_cast<std::size_t>(chunk)] = std::current_exception();
        }
    });
    if (isCanceled()) throw OperationCanceledException();
    for (const std::exception_ptr &error : errors) {
        if (error) std::rethrow_exception(error);
    }
}

} // namespace nimbral
