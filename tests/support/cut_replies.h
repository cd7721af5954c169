#pragma once

#include "support/loopback_http_server.h"

#include <chrono>
#include <utility>

// Replies that a server cuts or garbles. Each takes a scripted reply whose `body` is what is meant to be sent
// and closes the connection after its last byte.
namespace nimbral::testing {

// The head promises `announced` bytes; the body is all that is sent, and the connection closes `pause` later.
inline ScriptedResponse cutByLength(ScriptedResponse reply, qint64 announced,
                                    std::chrono::milliseconds pause = std::chrono::milliseconds(50)) {
    reply.announcedLength = announced;
    reply.closeAfter = pause;
    return reply;
}

// The body goes out as two chunks, and the connection closes where the terminating chunk belongs.
inline ScriptedResponse cutBeforeLastChunk(ScriptedResponse reply) {
    const QByteArray body = std::exchange(reply.body, {});
    reply.chunks = {body.left(body.size() / 2), body.mid(body.size() / 2)};
    reply.omitLastChunk = true;
    reply.closeAfter = std::chrono::milliseconds(0);
    return reply;
}

// Sent with `statusLine` in place of the real one, then closed.
inline ScriptedResponse withStatusLine(ScriptedResponse reply, QByteArray statusLine) {
    reply.statusLine = std::move(statusLine);
    reply.closeAfter = std::chrono::milliseconds(0);
    return reply;
}

// A whole reply, closed right after its last byte.
inline ScriptedResponse closedAfterLastByte(ScriptedResponse reply) {
    reply.closeAfter = std::chrono::milliseconds(0);
    return reply;
}

inline ScriptedResponse replyWith(QByteArray body, QList<QPair<QByteArray, QByteArray>> headers = {}) {
    ScriptedResponse reply;
    reply.body = std::move(body);
    reply.headers = std::move(headers);
    return reply;
}

} // namespace nimbral::testing
