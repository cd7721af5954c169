#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace nimbral::testing {

// Paths built into a test program are relative to the program's own folder: the same sources then compile to
// the same object in every clone, and the compiler cache serves one clone's build to the next.
inline QString besideProgram(const char *relative) {
    static const QString folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    return QDir::cleanPath(folder + QLatin1Char('/') + QString::fromUtf8(relative));
}

} // namespace nimbral::testing
