#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <map>

namespace nimbral::testing {

// The file's bytes, or "<missing>" when it cannot be opened, so a missing file never equals expected bytes.
inline QByteArray readFileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes bytes with plain file calls, creating the folder, to plant a file the code under test must face.
inline void writeFileBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

// Every entry under a folder: files with their bytes, folders marked, so a test can tell nothing changed.
inline std::map<QString, QByteArray> snapshotDirectory(const QString &directory) {
    std::map<QString, QByteArray> entries;
    QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries[path] = it.fileInfo().isDir() ? QByteArray("<dir>") : readFileBytes(path);
    }
    return entries;
}

} // namespace nimbral::testing
