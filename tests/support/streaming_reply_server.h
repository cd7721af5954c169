#pragma once

#include "support/run_task.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace nimbral::testing {

// A server on a thread of its own that answers every request with `head`, then writes `piece` over and over until
// the client closes the connection or `limit` bytes of pieces went out, and then closes. Its send buffer is small,
// so what it counts is close to what the client took; it keeps running while the test's thread waits, so a test can
// tell how much of a reply the client read without running an event loop.
class StreamingReplyServer {
public:
    StreamingReplyServer(QByteArray head, QByteArray piece, qint64 limit);
    ~StreamingReplyServer();

    QString url(const QString &pathAndQuery) const;

    struct Ending {
        qint64 pieceBytes = 0;       // bytes of pieces written
        bool closedByClient = false; // the client closed before the limit
    };
    // Blocks until a reply has ended; none when none ended within `patience`.
    std::optional<Ending> waitForReplyEnd(std::chrono::milliseconds patience = kPatientWait);

private:
    void serve();
    Ending answer(int connection);

    QByteArray m_head;
    QByteArray m_piece;
    qint64 m_limit;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::optional<Ending> m_lastEnding;
    std::thread m_thread;
};

} // namespace nimbral::testing
