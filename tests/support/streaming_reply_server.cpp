/*
 * Serves HTTP replies over loopback from its own thread, one connection at a time. The constructor
 * binds the socket and starts serve(), which accepts a client, lets answer() send the head and
 * then pieces up to the byte limit, closes the connection and publishes the Ending.
 * waitForReplyEnd() collects that from another thread under the mutex. The waits on sockets watch
 * the stop flag, which lets the destructor join the thread.
 */
#include "support/streaming_reply_server.h"

#include <QByteArrayView>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace nimbral::testing {

namespace {

constexpr int kPollMs = 50;

// Waits for `events` on the socket in short steps so a stop request is seen; false on stop.
bool waitFor(int socket, short events, const std::atomic<bool> &stop) {
    while (!stop.load()) {
        pollfd entry{socket, events, 0};
        // An error or hang-up also counts as ready; the caller's next accept, recv or send then
        // reports it.
        if (poll(&entry, 1, kPollMs) > 0) return true;
    }
    return false;
}

} // namespace

StreamingReplyServer::StreamingReplyServer(QByteArray head, QByteArray piece, qint64 limit)
    : m_head(std::move(head)), m_piece(std::move(piece)), m_limit(limit) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port was left at 0, so the system picks a free one and getsockname() reads it back into
    // the address.
    if (bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) == 0 && listen(m_listener, 8) == 0 &&
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

StreamingReplyServer::~StreamingReplyServer() {
    // The flag must be set before the join, or serve() would never return; the listener closes
    // once nothing polls it.
    m_stop = true;
    m_thread.join();
    close(m_listener);
}

QString StreamingReplyServer::url(const QString &pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + pathAndQuery;
}

std::optional<StreamingReplyServer::Ending> StreamingReplyServer::waitForReplyEnd(std::chrono::milliseconds patience) {
    std::unique_lock lock(m_mutex);
    m_ended.wait_for(lock, patience, [this] { return m_lastEnding.has_value(); });
    // Taking the ending clears it, so the next call waits for a later reply; running out of
    // patience gives nullopt.
    return std::exchange(m_lastEnding, std::nullopt);
}

void StreamingReplyServer::serve() {
    while (waitFor(m_listener, POLLIN, m_stop)) {
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) continue;
        const int small = 16 * 1024;
        // A small send buffer keeps the bytes sent from running far ahead of what the client has
        // read.
        setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
        const Ending ending = answer(connection);
        close(connection);
        {
            std::lock_guard lock(m_mutex);
            m_lastEnding = ending;
        }
        m_ended.notify_all();
    }
}

StreamingReplyServer::Ending StreamingReplyServer::answer(int connection) {
    Ending ending;
    QByteArray request;
    char buffer[4096];
    while (!request.contains("\r\n\r\n")) {
        if (!waitFor(connection, POLLIN, m_stop)) return ending;
        const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            ending.closedByClient = true;
            return ending;
        }
        request.append(buffer, got);
    }
    // The head first, then pieces; a failed write is the client's close. Written in place, so the server's own
    // allocations do not show in the process's memory.
    QByteArrayView pending = m_head;
    bool inPieces = false;
    qint64 pieceBytesQueued = 0;
    for (;;) {
        if (pending.isEmpty()) {
            if (pieceBytesQueued >= m_limit) return ending;
            // With a limit of 10 and a piece of 4 bytes, the rounds queue 4, 4 and 2.
            pending = QByteArrayView(m_piece).first(std::min<qint64>(m_piece.size(), m_limit - pieceBytesQueued));
            pieceBytesQueued += pending.size();
            inPieces = true;
        }
        if (!waitFor(connection, POLLOUT, m_stop)) return ending;
        const ssize_t sent = send(connection, pending.data(), size_t(pending.size()), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            ending.closedByClient = true;
            return ending;
        }
        // Counts what send() accepted, which may be part of a piece; head bytes are left out.
        if (inPieces) ending.pieceBytes += sent;
        pending = pending.sliced(sent);
    }
}

} // namespace nimbral::testing
