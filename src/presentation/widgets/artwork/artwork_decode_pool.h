#pragma once

#include "core/async/operation_token.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace nimbral {

// The threads artwork decodes run on, apart from the shared workers that imports, guides and saves use: however
// many pictures wait, and however long a stranger's picture takes within its bounds, no other work queues behind
// them. A decode nobody waits for any more is dropped before it reads a pixel.
class ArtworkDecodePool {
public:
    explicit ArtworkDecodePool(int threads);
    // Waits for every decode handed over; the process's own pool is never destroyed.
    ~ArtworkDecodePool();
    ArtworkDecodePool(const ArtworkDecodePool &) = delete;
    ArtworkDecodePool &operator=(const ArtworkDecodePool &) = delete;

    // decodeArtwork of the arguments on one of the pool's threads. Once `token` is cancelled, a decode still waiting
    // for a thread is taken out of the queue and gives a null image at once, and one waiting for its share of memory
    // gives a null image without reading. A failure of the decode is rethrown here. UI thread; the pool outlives the
    // token.
    QCoro::Task<QImage> decode(QByteArray bytes, int decodeWidth, qint64 maxBytes,
                               std::shared_ptr<OperationToken> token);

    int threads() const { return m_threads.maxThreadCount(); }
    // Decodes handed over and not yet taken by a thread.
    int waiting() const { return m_waiting.load(); }

private:
    class Job;
    friend void dropWaitingArtworkDecodes();

    QThreadPool m_threads;
    std::atomic<int> m_waiting{0};
};

// The pool of the process: half the cores, at least one. It is never destroyed, so nothing waits for its decodes at
// the end of the process; once the application object goes, decodes that have not started never will.
ArtworkDecodePool &artworkDecodePool();

} // namespace nimbral
