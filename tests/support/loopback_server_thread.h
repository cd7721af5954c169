#pragma once

#include "support/loopback_http_server.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

namespace nimbral::testing {

// A LoopbackHttpServer on a thread of its own, so what sending costs never shows on the test's thread.
// `setUp` runs on that thread before any request can arrive; afterwards the server is reached only through
// its address.
class LoopbackServerThread {
public:
    explicit LoopbackServerThread(const std::function<void(LoopbackHttpServer &)> &setUp) {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this, &setUp] {
                m_server = std::make_unique<LoopbackHttpServer>();
                setUp(*m_server);
                m_baseUrl = m_server->baseUrl();
            },
            Qt::BlockingQueuedConnection);
    }

    ~LoopbackServerThread() {
        QThread *owner = QThread::currentThread();
        QMetaObject::invokeMethod(
            &m_context,
            [this, owner] {
                m_server.reset();
                m_context.moveToThread(owner);
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QString url(const QString &pathAndQuery) const { return m_baseUrl + pathAndQuery; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<LoopbackHttpServer> m_server;
    QString m_baseUrl;
};

} // namespace nimbral::testing
