/*
 * Turns the second field of the kernel's statm text into megabytes, and reports any unreadable or
 * malformed input as "null" text rather than as a number.
 */
#include "harness/resident_memory.h"

#include <QFile>
#include <QStringList>
#include <unistd.h>

namespace nimbral {

std::optional<double> residentMegabytesFromStatm(const QString &statm, long pageSize) {
    const QStringList fields = statm.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A page size of -1, which sysconf returns on failure, is turned away here too.
    if (fields.size() < 2 || pageSize <= 0) return std::nullopt;
    bool ok = false;
    const qulonglong pages = fields[1].toULongLong(&ok);
    if (!ok) return std::nullopt;
    // 2560 pages of 4096 bytes are 10485760 bytes, which gives 10.0.
    return static_cast<double>(pages) * static_cast<double>(pageSize) / 1048576.0;
}

QString residentMegabytesText() {
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("null");
    const std::optional<double> megabytes =
        residentMegabytesFromStatm(QString::fromLatin1(file.readAll()), sysconf(_SC_PAGESIZE));
    return megabytes ? QString::number(*megabytes, 'f', 1) : QStringLiteral("null");
}

} // namespace nimbral
