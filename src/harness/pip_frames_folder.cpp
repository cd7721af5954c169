/*
 * Builds the frame file names and clears an earlier run's output by matching the same form, so a
 * change to the name needs the same change in the pattern, or old frames would stay among new
 * ones.
 */
#include "harness/pip_frames_folder.h"

#include "core/io/atomic_write.h"
#include "core/io/file_system_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace nimbral {

namespace {

bool isEarlierRunOutput(const QString &name) {
    // Exactly three digits match, so frame_007.png is removed while frame_7.png stays.
    static const QRegularExpression frameName(QStringLiteral("^frame_[0-9]{3}\\.png$"));
    return name == QStringView(kPipTelemetryFileName) || frameName.match(name).hasMatch();
}

} // namespace

QString pipFrameNumberText(int number) {
    // Three is a minimum width: 7 gives 007 and 1000 gives 1000.
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

QString pipFrameFileName(int number) {
    return QStringLiteral("frame_") + pipFrameNumberText(number) + QStringLiteral(".png");
}

void preparePipFramesDirectory(const QString &directory) {
    io::createDirectories(directory);
    const QDir folder(directory);
    // NoSymLinks: a link is neither followed nor removed.
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (!isEarlierRunOutput(entry.fileName())) continue;
        QFile file(entry.filePath());
        // The first failure stops the loop; files removed before it stay removed.
        if (!file.remove())
            throw io::FileSystemException(QStringLiteral("Cannot remove an earlier frame: ") + file.errorString(),
                                          entry.filePath());
    }
}

} // namespace nimbral
