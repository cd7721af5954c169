/*
 * Turns one window's reading into a single line for the log. Engine values are looked up by
 * property name in the reading taken at the end, counters are compared with the one taken at the
 * start, and the frame samples are condensed by the statistics helpers. Nothing here fails on a
 * missing property: text shows as "null" and a counter counts as 0.
 */
#include "harness/judder_window_line.h"

#include "harness/sample_statistics.h"

namespace nimbral {

namespace {

// Surrounding blanks are trimmed before parsing, so " 12 " gives 12, while an empty text or "3.5"
// is no whole number and gives 0.
int64_t counterValue(const MpvDiagnostics &values, const QString &name) {
    const QString *text = values.find(name);
    if (!text) return 0;
    bool ok = false;
    const qlonglong value = text->trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QString afterValue(const MpvDiagnostics &after, const QString &name) {
    const QString *text = after.find(name);
    return text ? *text : QStringLiteral("null");
}

} // namespace

// A counter that is missing at the start counts from 0, so an end value of 15 is then reported
// whole as growth of 15; with 12 at the start it is 3.
int64_t counterIncrease(const MpvDiagnostics &before, const MpvDiagnostics &after, const QString &name) {
    return counterValue(after, name) - counterValue(before, name);
}

QString judderWindowLine(const JudderWindowReading &reading) {
    const auto after = [&reading](const char *name) { return afterValue(reading.after, QString::fromLatin1(name)); };
    // Leaves its bracket open: growth from 3 to 5 gives " voDrop=+2(tot:5", and the opening of the
    // next counter begins with the ")" that closes it. The literal before cacheDur closes the last
    // one, so adding or moving a counter must keep this chain.
    const auto counter = [&reading, &after](const char *opening, const char *name) {
        return QString::fromLatin1(opening) +
               QString::number(counterIncrease(reading.before, reading.after, QString::fromLatin1(name))) +
               QStringLiteral("(tot:") + after(name);
    };
    const SampleStatistics build = summarizeSamples(reading.buildSamples);
    const SampleStatistics raster = summarizeSamples(reading.rasterSamples);
    return QStringLiteral("[") + reading.label + QStringLiteral("] (") + QString::number(reading.lengthSeconds) +
           QStringLiteral("s) | MPV: codec=") + after("video-codec") + QStringLiteral(" hwdecCfg=") + after("hwdec") +
           QStringLiteral(" hwdecActive=") + after("hwdec-current") + QStringLiteral(" interop=") +
           after("hwdec-interop") + QStringLiteral(" pixfmt=") + after("video-params/pixelformat") +
           QStringLiteral("/") + after("video-params/hw-pixelformat") + QStringLiteral(" srcFps=") +
           after("container-fps") + QStringLiteral(" vfFps=") + after("estimated-vf-fps") +
           QStringLiteral(" dispFps=") + after("display-fps") + QStringLiteral("/") + after("estimated-display-fps") +
           counter(" voDrop=+", "frame-drop-count") + counter(") decDrop=+", "decoder-frame-drop-count") +
           counter(") mistimed=+", "mistimed-frame-count") + counter(") voDelayed=+", "vo-delayed-frame-count") +
           QStringLiteral(") cacheDur=") + after("demuxer-cache-duration") + QStringLiteral("s bufEvents=") +
           QString::number(reading.bufferingEvents) + QStringLiteral(" | UI: controllerNotify=") +
           QString::number(reading.controllerNotifications) + QStringLiteral(" uiFrames=") +
           QString::number(reading.buildSamples.size()) + QStringLiteral(" buildAvg=") + build.average +
           QStringLiteral("ms buildP95=") + build.p95 + QStringLiteral("ms buildMax=") + build.maximum +
           QStringLiteral("ms build>6.1ms=") + QString::number(countSamplesAbove(reading.buildSamples, 6.1)) +
           QStringLiteral(" build>16.6ms=") + QString::number(countSamplesAbove(reading.buildSamples, 16.6)) +
           QStringLiteral(" rasterAvg=") + raster.average + QStringLiteral("ms rasterP95=") + raster.p95 +
           QStringLiteral("ms rasterMax=") + raster.maximum + QStringLiteral("ms raster>16.6ms=") +
           QString::number(countSamplesAbove(reading.rasterSamples, 16.6)) + QStringLiteral(" | SYS: RAM=") +
           reading.residentMegabytes + QStringLiteral("MB ") + reading.gpu;
}

} // namespace nimbral
