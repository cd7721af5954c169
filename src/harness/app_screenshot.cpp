/*
 * Captures a window as a PNG file after a short wait. Rendering and encoding happen in renderPng,
 * and the bytes are then written atomically and the path logged. Exceptions from these steps end
 * as one warning. The logger and timers are held by reference, so they must outlive the coroutine.
 */
#include "harness/app_screenshot.h"

#include "core/io/atomic_write.h"
#include "core/logging/safe_logger.h"
#include "harness/harness_wait.h"
#include "harness/window_grab.h"

#include <exception>

namespace nimbral {

namespace {

const QString kScreenshotTag = QStringLiteral("Screenshot");

QByteArray renderPng(QQuickWindow &window) {
    const QImage image = grabWindowAtRatio(window, kScreenshotPixelRatio);
    if (image.isNull()) throw std::runtime_error("the window could not be rendered");
    return encodePng(image);
}

} // namespace

QCoro::Task<> captureAppScreenshot(ScreenshotTarget target, QString fileName, SafeLogger &logger,
                                   PlaybackTimerSource &timers) {
    co_await harnessWait(timers, std::chrono::milliseconds(250));
    // Read only after the wait, since the window may be destroyed meanwhile, which turns the
    // QPointer null. Nothing suspends between this check and the rendering.
    QQuickWindow *window = target.window.data();
    if (!window || !window->isVisible() || !window->isExposed()) co_return;
    try {
        const QByteArray png = renderPng(*window);
        if (png.isEmpty()) co_return;
        const QString path = target.directory + QLatin1Char('/') + fileName;
        io::writeFileAtomically(path, png);
        logger.info(kScreenshotTag, QStringLiteral("Captured runtime screenshot: ") + path);
    } catch (const std::exception &failure) {
        logger.warning(kScreenshotTag, QStringLiteral("Failed to capture ") + fileName + QStringLiteral(": ") +
                                           QString::fromUtf8(failure.what()));
    }
}

} // namespace nimbral
