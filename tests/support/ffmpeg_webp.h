#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace nimbral::testing {

// The first frame of ffmpeg's test source `source` (a lavfi graph) as ffmpeg's libwebp encoder writes it with
// `options`; empty when ffmpeg fails.
inline QByteArray ffmpegWebp(const QString &source, const QStringList &options) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi",
                                                       "-i", source, "-frames:v", "1", "-c:v", "libwebp"} +
                                               options + QStringList{"-f", "image2pipe", "-"});
    // Encoding a large picture at a high effort takes a while on a busy machine.
    if (!ffmpeg.waitForFinished(300'000) || ffmpeg.exitCode() != 0) return {};
    return ffmpeg.readAllStandardOutput();
}

} // namespace nimbral::testing
