#include "presentation/widgets/artwork/artwork_decode_pool.h"

#include "presentation/widgets/artwork/artwork_decode.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFutureInterface>
#include <QRunnable>
#include <QThread>
#include <algorithm>
#include <exception>

namespace nimbral {

// One decode. The pool never deletes it: the waiting coroutine owns it, so a drop can take it out of the queue
// without racing the thread that would run it.
class ArtworkDecodePool::Job final : public QRunnable {
public:
    Job(ArtworkDecodePool &pool, QByteArray bytes, int decodeWidth, qint64 maxBytes)
        : m_pool(pool), m_bytes(std::move(bytes)), m_decodeWidth(decodeWidth), m_maxBytes(maxBytes) {
        setAutoDelete(false);
        m_done.reportStarted();
    }

    void run() override {
        m_pool.m_waiting.fetch_sub(1);
        // The waiting side may let the job go as soon as it is told the decode finished.
        QFutureInterface<void> done = m_done;
        try {
            image = decodeArtwork(m_bytes, m_decodeWidth, m_maxBytes, [this] { return abandoned.load(); });
        } catch (...) {
            error = std::current_exception();
        }
        m_bytes = QByteArray();
        done.reportFinished();
    }

    QFuture<void> finished() { return m_done.future(); }
    void drop() { m_done.reportFinished(); }

    QImage image;
    std::exception_ptr error;
    std::atomic<bool> abandoned{false};

private:
    ArtworkDecodePool &m_pool;
    QByteArray m_bytes;
    int m_decodeWidth;
    qint64 m_maxBytes;
    QFutureInterface<void> m_done;
};

ArtworkDecodePool::ArtworkDecodePool(int threads) {
    m_threads.setMaxThreadCount(std::max(1, threads));
}

ArtworkDecodePool::~ArtworkDecodePool() {
    m_threads.waitForDone();
}

QCoro::Task<QImage> ArtworkDecodePool::decode(QByteArray bytes, int decodeWidth, qint64 maxBytes,
                                              std::shared_ptr<OperationToken> token) {
    if (token->isCanceled()) co_return QImage();
    auto job = std::make_shared<Job>(*this, std::move(bytes), decodeWidth, maxBytes);
    const QFuture<void> finished = job->finished();
    m_waiting.fetch_add(1);
    m_threads.start(job.get());
    token->onCancel([this, left = std::weak_ptr(job)] {
        const std::shared_ptr<Job> job = left.lock();
        if (!job) return;
        job->abandoned.store(true);
        if (!m_threads.tryTake(job.get())) return;
        m_waiting.fetch_sub(1);
        job->drop();
    });
    co_await finished;
    if (job->error) std::rethrow_exception(job->error);
    co_return std::move(job->image);
}

void dropWaitingArtworkDecodes() {
    // Taken out of the queue, never run: their waiters are going with the application.
    artworkDecodePool().m_threads.clear();
}

ArtworkDecodePool &artworkDecodePool() {
    static ArtworkDecodePool *const pool = [] {
        qAddPostRoutine(dropWaitingArtworkDecodes);
        return new ArtworkDecodePool(QThread::idealThreadCount() / 2);
    }();
    return *pool;
}

} // namespace nimbral
