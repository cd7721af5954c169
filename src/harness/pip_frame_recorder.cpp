/*
 * Turns one step of a picture-in-picture run into a PNG, a telemetry record and a log line that
 * share one frame number. A capture waits, asks the two source callbacks for the rectangle and the
 * picture, and writes the file before it touches the telemetry in memory. The records gather
 * across captures and reach the disk when writeTelemetry is called, so that call belongs after the
 * last capture.
 */
#include "harness/pip_frame_recorder.h"

#include "core/io/atomic_write.h"
#include "core/logging/safe_logger.h"
#include "harness/harness_wait.h"
#include "harness/json_output.h"
#include "harness/pip_frames_folder.h"
#include "harness/window_grab.h"

#include <cmath>

namespace nimbral {

namespace {

const QString kPipResizeLogTag = QStringLiteral("PipResizeVerifier");

// Halves away from zero.
int64_t roundedBound(double value) {
    return std::llround(value);
}

QString boundText(const std::optional<int64_t> &value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

PipFrameRecorder::PipFrameRecorder(QString directory, PipFrameSources sources, SafeLogger &logger,
                                   PlaybackTimerSource &timers)
    : m_directory(std::move(directory)), m_sources(std::move(sources)), m_logger(logger), m_timers(timers) {}

QCoro::Task<> PipFrameRecorder::capture(QString phase, QString mode) {
    co_await harnessWait(m_timers, std::chrono::milliseconds(90));
    // No co_await stands between the two reads, so rectangle and picture belong to the same step.
    const std::optional<QRectF> bounds = m_sources.bounds();
    const QImage image = m_sources.grab();
    const QByteArray png = encodePng(image);
    if (png.isEmpty()) co_return;
    const QString fileName = pipFrameFileName(m_frameCount);
    // Written before the record is added: when this throws, the telemetry has no entry for a
    // missing file and the counter still holds this number.
    io::writeFileAtomically(m_directory + QLatin1Char('/') + fileName, png);

    std::optional<int64_t> left, top, width, height;
    if (bounds) {
        left = roundedBound(bounds->left());
        top = roundedBound(bounds->top());
        width = roundedBound(bounds->width());
        height = roundedBound(bounds->height());
    }
    json::Json record = json::Json::object();
    record["frame"] = m_frameCount;
    record["phase"] = json::fromText(phase);
    record["mode"] = json::fromText(mode);
    // Without bounds the record gets 1200, 600 and the picture's size, while the log line below
    // keeps the word null, which tells a real rectangle from the fallback.
    record["left"] = left.value_or(unboundedLeft);
    record["top"] = top.value_or(unboundedTop);
    record["width"] = width.value_or(image.width());
    record["height"] = height.value_or(image.height());
    m_telemetry.push_back(std::move(record));

    m_logger.info(kPipResizeLogTag, QStringLiteral("Frame ") + pipFrameNumberText(m_frameCount) + QStringLiteral(" [") +
                                        mode + QStringLiteral(" | ") + phase + QStringLiteral("]: bounds=") +
                                        boundText(left) + QLatin1Char(',') + boundText(top) + QLatin1Char(' ') +
                                        boundText(width) + QLatin1Char('x') + boundText(height));
    ++m_frameCount;
}

void PipFrameRecorder::writeTelemetry() const {
    writeJsonOutput(m_directory, QString::fromUtf16(kPipTelemetryFileName), m_telemetry);
}

} // namespace nimbral
