#pragma once

#include "core/json/json.h"
#include "infrastructure/playback/playback_timer.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

namespace nimbral {

class SafeLogger;

// Where the frames of the picture-in-picture run come from.
struct PipFrameSources {
    // The picture-in-picture window's rectangle; none while it is not in picture-in-picture.
    std::function<std::optional<QRectF>()> bounds;
    // The application's content at its logical size; a null image when there is nothing to render.
    std::function<QImage()> grab;
};

// Records the frames of the picture-in-picture run: each one a PNG in the frames folder and a telemetry
// record with the window's rectangle, numbered from 000 without gaps.
class PipFrameRecorder {
public:
    // Stands in for the rectangle in the telemetry while the window reports none.
    static constexpr int unboundedLeft = 1200;
    static constexpr int unboundedTop = 600;

    PipFrameRecorder(QString directory, PipFrameSources sources, SafeLogger &logger, PlaybackTimerSource &timers);

    // After 90 ms, writes the next frame and its record and logs
    // "Frame NNN [mode | phase]: bounds=left,top widthxheight" (each value "null" without bounds). Nothing
    // to render or encode writes nothing and keeps the number for the next frame. A failed write reaches
    // the caller.
    QCoro::Task<> capture(QString phase, QString mode);

    int frameCount() const { return m_frameCount; }
    const json::Json &telemetry() const { return m_telemetry; }
    // "telemetry.json" in the frames folder, indented by two spaces. Throws FileSystemException.
    void writeTelemetry() const;

private:
    QString m_directory;
    PipFrameSources m_sources;
    SafeLogger &m_logger;
    PlaybackTimerSource &m_timers;
    int m_frameCount = 0;
    json::Json m_telemetry = json::Json::array();
};

} // namespace nimbral
