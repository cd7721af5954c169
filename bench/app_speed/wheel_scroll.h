#pragma once

#include "../window_bench_support.h"
#include "frame_log.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

namespace nimbral::bench {

struct WheelScroll {
    std::vector<double> frameMs;
    double travelledPx = 0;
    bool reachedEnd = false;
};

// Scrolls a list or grid from its top to its end with one wheel event of pixel deltas per frame, as a
// touchpad flick sends them, in about `steps` frames; the frame times are those of the window meanwhile.
inline WheelScroll wheelToEnd(QQuickWindow *window, QQuickItem *view, FrameLog &frames, int steps) {
    WheelScroll result;
    view->setProperty("contentY", 0);
    waitFor([] { return false; }, 500);
    const double end = view->property("contentHeight").toDouble() - view->height();
    const double step = std::max(120.0, end / steps);
    const QPointF at = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
    const auto send = [&](Qt::ScrollPhase phase, double delta) {
        const QPoint pixels(0, -int(delta));
        QWheelEvent wheel(at, window->mapToGlobal(at), pixels, pixels, Qt::NoButton, Qt::NoModifier, phase, false,
                          Qt::MouseEventSynthesizedBySystem);
        QGuiApplication::sendEvent(window, &wheel);
    };
    // Frames count from the first step that moves the view. A flickable starts moving only after a few wheel
    // events; the steps before change nothing on screen, so the wait for their frame is idle time between
    // unrelated frames, not a frame time.
    int first = -1;
    send(Qt::ScrollBegin, 0);
    QElapsedTimer limit;
    limit.start();
    while (view->property("contentY").toDouble() < end - 1 && limit.elapsed() < 180'000) {
        const int seen = frames.count();
        send(Qt::ScrollUpdate, step);
        if (first < 0 && view->property("contentY").toDouble() > 0) first = seen;
        waitFor([&] { return frames.count() > seen; }, 1000);
    }
    send(Qt::ScrollEnd, 0);
    if (first >= 0) result.frameMs = frames.intervalsFrom(first);
    result.travelledPx = view->property("contentY").toDouble();
    result.reachedEnd = result.travelledPx >= end - 1;
    return result;
}

} // namespace nimbral::bench
