/*
 * Installs a Qt message handler for the object's lifetime and keeps the bare message texts,
 * without their category. The static handler reaches the object through one shared pointer,
 * appends under the mutex, then forwards to the handler that was replaced.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace nimbral::testing {

// Collects every Qt warning, critical and fatal message printed while it lives, from any thread.
// One at a time.
class QtWarningTrap {
public:
    QtWarningTrap() {
        instance() = this;
        m_previous = qInstallMessageHandler(&QtWarningTrap::handle);
    }
    ~QtWarningTrap() {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    QtWarningTrap(const QtWarningTrap &) = delete;
    QtWarningTrap &operator=(const QtWarningTrap &) = delete;

    QStringList messages() const {
        QMutexLocker lock(&m_mutex);
        // The copy is made under the lock, so the caller can read it while other threads still
        // log.
        return m_messages;
    }

private:
    static QtWarningTrap *&instance() {
        static QtWarningTrap *current = nullptr;
        return current;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        QtWarningTrap *trap = instance();
        if (trap && type != QtDebugMsg && type != QtInfoMsg) {
            // Held for the append only, so the previous handler runs without the mutex.
            QMutexLocker lock(&trap->m_mutex);
            trap->m_messages << message;
        }
        if (trap && trap->m_previous) trap->m_previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};

} // namespace nimbral::testing
