/*
 * Captures a real QML window into PNG files and checks the picture, the log lines and the waits
 * asked for. Each test runs the capture task to its end through the fixture, which holds a
 * temporary folder, a logger and a timer source that records intervals. The cases cover a repeated
 * capture, a window that cannot be captured and a folder that cannot be created.
 */
#include "harness/app_screenshot.h"

#include "core/logging/safe_logger.h"
#include "harness/immediate_timer_source.h"
#include "support/qml/qml_fixture.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QFile>
#include <QImage>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ImmediateTimerSource;
using testing::runTask;

class AppScreenshotTest : public testing::QmlFixture {
protected:
    void capture(QQuickWindow *window, const QString &directory, const QString &fileName) {
        runTask(captureAppScreenshot(ScreenshotTarget{window, directory}, fileName, logger, timers));
    }
    // Keeps only the entries tagged "Screenshot", with the level in front, so lines logged by
    // other parts do not disturb the comparisons.
    QStringList screenshotLog() const {
        QStringList lines;
        for (const SafeLogEntry &entry : logger.entries())
            if (entry.tag() == "Screenshot")
                lines.append(QString::fromUtf8(logLevelName(entry.level())) + ": " + entry.message());
        return lines;
    }
    static const char *logLevelName(LogLevel level) { return level == LogLevel::warning ? "warning" : "info"; }

    QTemporaryDir root;
    SafeLogger logger{std::nullopt, false};
    ImmediateTimerSource timers;
};

constexpr const char *kRedScene = R"(
import QtQuick
Rectangle { objectName: "scene"; color: "#ff0000" }
)";

TEST_F(AppScreenshotTest, WritesThePngAtOneAndAQuarterTimesTheWindowAndTheLaterOneWins) {
    ASSERT_TRUE(load(kRedScene, QSize(400, 240)));
    const QString folder = root.path() + "/runs/shots"; // two missing levels
    capture(&view(), folder, "01_first.png");
    item("scene")->setProperty("color", QColor(0, 0, 255));
    // The new colour reaches the window only with the next rendered frame; without this wait the
    // second capture could still be red.
    ASSERT_TRUE(waitForFrame());
    capture(&view(), folder, "01_first.png");

    const QString path = folder + "/01_first.png";
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // 400 by 240 times 1.25 is 500 by 300, which puts the pixel read below at the centre. Blue
    // there shows that the second capture replaced the red file of the same name.
    EXPECT_EQ(image.size(), QSize(500, 300));
    EXPECT_EQ(image.pixelColor(250, 150).rgb(), QColor(0, 0, 255).rgb());
    EXPECT_EQ(screenshotLog(), QStringList(2, "info: Captured runtime screenshot: " + path));
    // One wait of 250 ms for each of the two captures.
    EXPECT_EQ(timers.intervals, (std::vector<std::chrono::milliseconds>{250ms, 250ms}));
}

// The first window has a size but is never shown, and the second is null. Both calls must return
// quietly.
TEST_F(AppScreenshotTest, NoShownWindowWritesAndLogsNothing) {
    QQuickWindow hidden;
    hidden.resize(200, 100);
    capture(&hidden, root.path(), "early.png");
    capture(nullptr, root.path(), "none.png");
    EXPECT_TRUE(QDir(root.path()).isEmpty());
    EXPECT_TRUE(screenshotLog().isEmpty());
}

TEST_F(AppScreenshotTest, AFailureIsLoggedAsAWarningAndTheCallerGoesOn) {
    ASSERT_TRUE(load(kRedScene, QSize(200, 100)));
    // A file where the folder should be.
    QFile blocker(root.path() + "/shots");
    // Opening for writing creates the file, and its path is then passed as the folder, so no
    // directory can be made there.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    capture(&view(), blocker.fileName(), "02_blocked.png");
    const QStringList lines = screenshotLog();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().startsWith("warning: Failed to capture 02_blocked.png: ")) << lines.front().toStdString();
}

} // namespace
} // namespace nimbral
