#pragma once

#include <QFile>
#include <QtGlobal>

namespace nimbral::testing {

// The process's resident peak, reset to what is resident now so a later reading shows what a step added.
class PeakMemory {
public:
    PeakMemory() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) clear.write("5"); // resets VmHWM to VmRSS
        m_start = reading("VmRSS:");
    }
    // Bytes the peak rose above the resident size at construction.
    qint64 extraBytes() const { return reading("VmHWM:") - m_start; }

private:
    static qint64 reading(const char *field) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong() * 1024;
        return 0;
    }
    qint64 m_start = 0;
};

} // namespace nimbral::testing
