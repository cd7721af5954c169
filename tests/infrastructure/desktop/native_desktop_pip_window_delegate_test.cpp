#include "infrastructure/desktop/native_desktop_pip_window_delegate.h"

#include "infrastructure/desktop/desktop_pip_window_geometry.h"
#include "infrastructure/desktop/geometry_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nimbral {
namespace {

using testing::runTask;
using Geometry = DesktopPipWindowGeometry;

std::string describe(QRect r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

std::string describe(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

std::string describe(Qt::Edges edges) {
    std::string text;
    const std::pair<Qt::Edge, const char *> names[] = {
        {Qt::TopEdge, "top"}, {Qt::BottomEdge, "bottom"}, {Qt::LeftEdge, "left"}, {Qt::RightEdge, "right"}};
    for (const auto &[edge, name] : names)
        if (edges.testFlag(edge)) text += (text.empty() ? "" : "+") + std::string(name);
    return text;
}

std::string describe(Qt::WindowFlags flags) {
    std::string text = "window";
    if (flags.testFlag(Qt::FramelessWindowHint)) text += "+frameless";
    if (flags.testFlag(Qt::WindowStaysOnTopHint)) text += "+on-top";
    return text;
}

// A window in memory that logs every change made to it. With `windowManager` set it takes the drags handed
// to it, as a window manager does while the button is down, until `releaseButton`.
class FakeWindowPort final : public DesktopWindowPort {
public:
    bool windowManager = false;
    SizeLimits limits{QSize(0, 0), QSize(16777215, 16777215)};
    std::function<void()> runningDrag;
    bool hasWindow = true;
    bool maximized = false;
    QRect rect{300, 200, 1024, 768};
    QRect maximizedRect{0, 0, 1920, 1040};
    Qt::WindowFlags windowFlags = Qt::Window;
    std::optional<QRect> work = QRect(0, 0, 1920, 1040);
    double dpiScale = 1.0;
    std::optional<QPointF> cursor = QPointF(700, 700);
    std::vector<std::string> changes;

    bool resolveWindow() override { return hasWindow; }
    bool isMaximized() const override { return maximized; }
    void showNormal() override {
        changes.push_back("normal");
        if (maximized) std::swap(rect, maximizedRect);
        maximized = false;
    }
    void showMaximized() override {
        changes.push_back("maximized");
        if (!maximized) std::swap(rect, maximizedRect);
        maximized = true;
    }
    std::optional<QRect> windowRect() const override { return rect; }
    void setWindowRect(QRect r) override {
        changes.push_back("rect " + describe(r));
        rect = r;
    }
    Qt::WindowFlags flags() const override { return windowFlags; }
    void setFlagsAndShow(Qt::WindowFlags flags) override {
        changes.push_back("flags " + describe(flags));
        windowFlags = flags;
    }
    std::optional<QRect> workArea() const override { return work; }
    double scale() const override { return dpiScale; }
    std::optional<QPointF> cursorPosition() const override { return cursor; }
    SizeLimits sizeLimits() const override { return limits; }
    void setSizeLimits(SizeLimits l) override {
        changes.push_back("limits " + describe(l.minimum) + ".." + describe(l.maximum));
        limits = l;
    }
    bool startSystemMove(std::function<void()> finished) override {
        changes.push_back("system move");
        return takeDrag(std::move(finished));
    }
    bool startSystemResize(Qt::Edges edges, std::function<void()> finished) override {
        changes.push_back("system resize " + describe(edges));
        return takeDrag(std::move(finished));
    }
    // The window manager's loop ends with the window at `rect`.
    void releaseButton(QRect at) {
        rect = at;
        if (const std::function<void()> finished = std::exchange(runningDrag, {})) finished();
    }
    void setGeometryListener(std::function<void()> changed) override { geometryChanged = std::move(changed); }
    // The window system puts the window at `at` on its own.
    void windowSystemPlaces(QRect at) {
        rect = at;
        if (geometryChanged) geometryChanged();
    }
    std::function<void()> geometryChanged;
    void activate() override { changes.push_back("activate"); }
    void setTitle(const QString &title) override { changes.push_back("title " + title.toStdString()); }

    std::vector<std::string> takeChanges() { return std::exchange(changes, {}); }

private:
    bool takeDrag(std::function<void()> finished) {
        if (!windowManager) return false;
        runningDrag = std::move(finished);
        return true;
    }
};

using Changes = std::vector<std::string>;

TEST(NativeDesktopPipWindowDelegateTest, MaximizedWindowIsRestoredBeforeRecordingAndMaximizedAgainOnExit) {
    FakeWindowPort port;
    port.maximized = true;
    std::swap(port.rect, port.maximizedRect); // the window shows the maximized rectangle
    NativeDesktopPipWindowDelegate pip(port);

    EXPECT_TRUE(runTask(pip.enterPipWindow()));
    EXPECT_EQ(port.takeChanges(),
              (Changes{"normal", "flags window+frameless+on-top", "limits 320x180..960x540", "rect 1456,768 440x248"}));
    EXPECT_EQ(pip.currentPipWindowBounds(), rectFromEdges(1456, 768, 1896, 1016));
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), rectFromEdges(1456, 768, 1896, 1016));

    EXPECT_TRUE(runTask(pip.exitPipWindow(true)));
    EXPECT_EQ(port.takeChanges(), (Changes{"limits 0x0..16777215x16777215", "flags window", "rect 300,200 1024x768",
                                           "maximized", "activate"}));
    EXPECT_EQ(pip.currentPipWindowBounds(), std::nullopt);
    EXPECT_FALSE(pip.canMakePipSmaller());

    // The record was consumed: an exit with nothing recorded falls back to a plain 1280 x 720 window.
    port.windowFlags |= Qt::WindowStaysOnTopHint;
    EXPECT_TRUE(runTask(pip.exitPipWindow(false)));
    EXPECT_EQ(port.takeChanges(), (Changes{"flags window", "rect 100,100 1280x720"}));
}

TEST(NativeDesktopPipWindowDelegateTest, SecondEntryPlacesAgainButKeepsTheFirstRecord) {
    FakeWindowPort port;
    port.rect = QRect(40, 30, 500, 400); // recorded with the restore size limits
    NativeDesktopPipWindowDelegate pip(port);

    runTask(pip.enterPipWindow());
    EXPECT_TRUE(runTask(pip.enterPipWindow(rectFromEdges(100, 100, 540, 348))));
    port.takeChanges();

    runTask(pip.exitPipWindow(false));
    EXPECT_EQ(port.takeChanges(),
              (Changes{"limits 0x0..16777215x16777215", "flags window", "rect 40,30 640x480", "normal"}));
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), rectFromEdges(100, 100, 540, 348));
}

TEST(NativeDesktopPipWindowDelegateTest, EntryRemembersLogicalBoundsOfThePhysicalPlacement) {
    FakeWindowPort port;
    port.dpiScale = 1.5;
    port.work = QRect(0, 0, 2560, 1400);
    NativeDesktopPipWindowDelegate pip(port);

    EXPECT_TRUE(runTask(pip.enterPipWindow()));
    EXPECT_EQ(port.rect, QRect(1864, 992, 660, 372));
    EXPECT_EQ(pip.currentPipWindowBounds(), QRectF(1864, 992, 660, 372));
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), rectFromEdges(1243, 661, 1683, 909));
    EXPECT_TRUE(pip.canMakePipSmaller()); // 440 x 248 logical
    EXPECT_TRUE(pip.canMakePipLarger());

    // Without a known screen the fallback work area of 1920 x 1040 is used.
    port.work.reset();
    port.dpiScale = 1.0;
    EXPECT_TRUE(runTask(pip.enterPipWindow(rectFromEdges(1800, 900, 2240, 1148))));
    EXPECT_EQ(port.rect, QRect(1472, 784, 440, 248));
}

TEST(NativeDesktopPipWindowDelegateTest, EntryThatDoesNotFitLeavesTheWindowStyleAlone) {
    FakeWindowPort port;
    port.work = QRect(0, 0, 400, 1040);
    NativeDesktopPipWindowDelegate pip(port);

    EXPECT_FALSE(runTask(pip.enterPipWindow()));
    EXPECT_EQ(port.takeChanges(), Changes{});
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), std::nullopt);
    EXPECT_FALSE(runTask(pip.stepPipWindowSize(true)));
}

TEST(NativeDesktopPipWindowDelegateTest, ExitRemembersWhereTheUserLeftAWindowOfUsableSize) {
    struct Case {
        const char *name;
        QRect windowAtExit;
        QRectF remembered;
    };
    const Case cases[] = {
        {"moved by the user", QRect(100, 100, 440, 248), rectFromEdges(100, 100, 540, 348)},
        {"shrunk below 200 x 120", QRect(100, 100, 199, 248), rectFromEdges(1456, 768, 1896, 1016)},
        {"flattened below 120", QRect(100, 100, 440, 119), rectFromEdges(1456, 768, 1896, 1016)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowPort port;
        NativeDesktopPipWindowDelegate pip(port);
        runTask(pip.enterPipWindow());
        port.rect = c.windowAtExit;
        EXPECT_TRUE(runTask(pip.exitPipWindow(true)));
        EXPECT_EQ(pip.rememberedPipLogicalBounds(), c.remembered);
    }
}

TEST(NativeDesktopPipWindowDelegateTest, StepStartedWithoutAwaitingHasAlreadyMovedTheWindow) {
    FakeWindowPort port;
    port.dpiScale = 2.0;
    port.work = QRect(0, 0, 3840, 2160);
    NativeDesktopPipWindowDelegate pip(port);
    runTask(pip.enterPipWindow(rectFromEdges(100, 100, 960, 584))); // 860 x 484 logical
    EXPECT_EQ(port.rect, QRect(200, 200, 1720, 968));
    port.takeChanges();

    port.dpiScale = 0; // unknown now: the scale read at entry stays in force
    QCoro::Task<bool> pending = pip.stepPipWindowSize(true);
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), rectFromEdges(36, 64, 960, 584)); // 924 x 520
    EXPECT_EQ(port.takeChanges(), Changes{"rect 72,128 1848x1040"});
    EXPECT_TRUE(runTask(std::move(pending)));

    port.dpiScale = 2.0;
    EXPECT_TRUE(runTask(pip.stepPipWindowSize(true)));
    EXPECT_EQ(port.takeChanges(), Changes{"rect 8,88 1920x1080"}); // pushed back inside the left margin
    EXPECT_FALSE(pip.canMakePipLarger());
    EXPECT_FALSE(runTask(pip.stepPipWindowSize(true)));
    EXPECT_EQ(port.takeChanges(), Changes{});
}

TEST(NativeDesktopPipWindowDelegateTest, StepLargerThanTheWorkAreaIsRefused) {
    FakeWindowPort port;
    NativeDesktopPipWindowDelegate pip(port);
    runTask(pip.enterPipWindow());
    port.work = QRect(0, 0, 500, 1040);
    port.takeChanges();

    EXPECT_FALSE(runTask(pip.stepPipWindowSize(true)));
    EXPECT_EQ(port.takeChanges(), Changes{});
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), rectFromEdges(1456, 768, 1896, 1016));
}

TEST(NativeDesktopPipWindowDelegateTest, ResizeFollowsTheCursorAndFallsBackToTheDeltasWhenItStaysStill) {
    FakeWindowPort port;
    NativeDesktopPipWindowDelegate pip(port);
    runTask(pip.enterPipWindow());
    port.takeChanges();

    // Programmatic: the cursor never moves, so the summed deltas drive the corner.
    pip.startWindowResize(Geometry::hitTopLeft);
    for (int i = 0; i < 6; ++i)
        pip.resizePipWindowByDelta(Geometry::hitTopLeft, QPointF(52, 22));
    EXPECT_EQ(port.rect, QRect(1576, 836, 320, 180));
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), rectFromEdges(1576, 836, 1896, 1016));
    // The hand-over no window manager took, then four moves: the last two stay at the minimum and cost no call.
    EXPECT_EQ(port.takeChanges().size(), 5u);
    pip.endWindowResize();

    // Interactive: the cursor's travel wins over the deltas the pointer events report.
    pip.startWindowResize(Geometry::hitBottomRight);
    *port.cursor += QPointF(100, 50);
    pip.resizePipWindowByDelta(Geometry::hitBottomRight, QPointF(1, 1));
    EXPECT_EQ(port.rect, QRect(1576, 836, 420, 230));

    // Another edge starts a new resize from the window as it is now.
    pip.resizePipWindowByDelta(Geometry::hitLeft, QPointF(-30, 0));
    EXPECT_EQ(port.rect, QRect(1546, 836, 450, 230));
}

TEST(NativeDesktopPipWindowDelegateTest, WithoutAMainWindowEnterAndStepFailAndExitMarksPipOff) {
    FakeWindowPort port;
    NativeDesktopPipWindowDelegate pip(port);
    runTask(pip.enterPipWindow());
    port.takeChanges();

    port.hasWindow = false;
    EXPECT_FALSE(runTask(pip.stepPipWindowSize(false)));
    EXPECT_FALSE(runTask(pip.enterPipWindow()));
    pip.startWindowDrag();
    pip.resizePipWindowByDelta(Geometry::hitRight, QPointF(50, 0));
    EXPECT_TRUE(pip.canMakePipLarger()); // still on until an exit says otherwise

    EXPECT_FALSE(runTask(pip.exitPipWindow(true)));
    EXPECT_FALSE(pip.canMakePipLarger());
    EXPECT_EQ(pip.currentPipWindowBounds(), std::nullopt);
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), rectFromEdges(1456, 768, 1896, 1016));
    pip.setWindowTitle(QStringLiteral("ignored"));
    EXPECT_EQ(port.takeChanges(), Changes{});

    // The record of the entry survives, so the window gets its state back once it can be found again.
    port.hasWindow = true;
    EXPECT_TRUE(runTask(pip.exitPipWindow(false)));
    EXPECT_EQ(port.takeChanges(),
              (Changes{"limits 0x0..16777215x16777215", "flags window", "rect 300,200 1024x768", "normal"}));
}

TEST(NativeDesktopPipWindowDelegateTest, DragHandsThePressToTheSystemAndEndsAResize) {
    FakeWindowPort port;
    NativeDesktopPipWindowDelegate pip(port);
    runTask(pip.enterPipWindow());
    pip.startWindowResize(Geometry::hitRight);
    port.takeChanges();

    pip.startWindowDrag();
    EXPECT_EQ(port.takeChanges(), Changes{"system move"});
    // The window was moved meanwhile; a resize after the drag starts from where it is now.
    port.rect.moveTo(500, 400);
    pip.resizePipWindowByDelta(Geometry::hitRight, QPointF(60, 0));
    EXPECT_EQ(port.rect, QRect(500, 400, 500, 248));
}

TEST(NativeDesktopPipWindowDelegateTest, WithAWindowManagerEachEdgeResizesInItsLoopAndTheReleaseReadsTheWindowBack) {
    struct Case {
        int code;
        const char *edges;
        QRect released; // where the window manager left the window
        QRect adopted;  // within the limits, the edges opposite the dragged ones where they were
    };
    // The window enters at 1456,768 440x248.
    const Case cases[] = {
        {Geometry::hitLeft, "left", QRect(1356, 768, 540, 248), QRect(1356, 768, 540, 248)},
        {Geometry::hitRight, "right", QRect(1456, 768, 500, 248), QRect(1456, 768, 500, 248)},
        {Geometry::hitTop, "top", QRect(1456, 700, 440, 316), QRect(1456, 700, 440, 316)},
        {Geometry::hitTopLeft, "top+left", QRect(1400, 700, 496, 316), QRect(1400, 700, 496, 316)},
        {Geometry::hitTopRight, "top+right", QRect(1456, 700, 500, 316), QRect(1456, 700, 500, 316)},
        {Geometry::hitBottom, "bottom", QRect(1456, 768, 440, 200), QRect(1456, 768, 440, 200)},
        {Geometry::hitBottomLeft, "bottom+left", QRect(1400, 768, 496, 200), QRect(1400, 768, 496, 200)},
        {Geometry::hitBottomRight, "bottom+right", QRect(1456, 768, 400, 230), QRect(1456, 768, 400, 230)},
        // A window manager that ignored the size limits.
        {Geometry::hitLeft, "left", QRect(1696, 768, 200, 248), QRect(1576, 768, 320, 248)},
        {Geometry::hitBottomRight, "bottom+right", QRect(1456, 768, 1200, 700), QRect(1456, 768, 960, 540)},
        {Geometry::hitTopLeft, "top+left", QRect(1800, 900, 96, 116), QRect(1576, 836, 320, 180)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        FakeWindowPort port;
        port.windowManager = true;
        NativeDesktopPipWindowDelegate pip(port);
        int finishedReports = 0;
        pip.setSystemBoundsListener([&] { ++finishedReports; });
        runTask(pip.enterPipWindow());
        port.takeChanges();

        pip.startWindowResize(c.code);
        EXPECT_EQ(port.takeChanges(), Changes{std::string("system resize ") + c.edges});
        // Pointer events that reach the window meanwhile move nothing: the window manager runs the drag.
        pip.resizePipWindowByDelta(c.code, QPointF(30, 30));
        EXPECT_EQ(port.takeChanges(), Changes{});
        EXPECT_EQ(finishedReports, 0);

        port.releaseButton(c.released);
        const Changes corrected = c.adopted == c.released ? Changes{} : Changes{"rect " + describe(c.adopted)};
        EXPECT_EQ(port.takeChanges(), corrected);
        EXPECT_EQ(port.rect, c.adopted);
        EXPECT_EQ(pip.currentPipWindowBounds(), QRectF(c.adopted));
        EXPECT_EQ(pip.rememberedPipLogicalBounds(), QRectF(c.adopted));
        EXPECT_EQ(finishedReports, 1);

        // The chrome's end of the drag after the release changes nothing more.
        pip.endWindowResize();
        EXPECT_EQ(port.takeChanges(), Changes{});
    }
}

TEST(NativeDesktopPipWindowDelegateTest, WithAWindowManagerAMoveIsReadBackAndAReportAfterExitOrDestructionIsIgnored) {
    FakeWindowPort port;
    port.windowManager = true;
    std::optional<NativeDesktopPipWindowDelegate> pip(std::in_place, port);
    int finishedReports = 0;
    pip->setSystemBoundsListener([&] { ++finishedReports; });
    runTask(pip->enterPipWindow());
    port.takeChanges();

    pip->startWindowDrag();
    EXPECT_EQ(port.takeChanges(), Changes{"system move"});
    port.releaseButton(QRect(200, 150, 440, 248));
    EXPECT_EQ(pip->rememberedPipLogicalBounds(), QRectF(200, 150, 440, 248));
    EXPECT_EQ(finishedReports, 1);

    // Picture-in-picture ended while the window manager still ran the resize: the window it leaves is not
    // picture-in-picture's any more.
    pip->startWindowResize(Geometry::hitRight);
    runTask(pip->exitPipWindow(false));
    port.releaseButton(QRect(0, 0, 2000, 2000));
    EXPECT_EQ(pip->rememberedPipLogicalBounds(), QRectF(200, 150, 440, 248));
    EXPECT_EQ(pip->currentPipWindowBounds(), std::nullopt);

    runTask(pip->enterPipWindow());
    pip->startWindowResize(Geometry::hitRight);
    pip.reset();
    port.takeChanges();
    port.releaseButton(QRect(0, 0, 2000, 2000));
    EXPECT_EQ(port.takeChanges(), Changes{});
    EXPECT_EQ(finishedReports, 2);
}

// A window manager may give the window its last size only once it has seen the release, after the drag was read
// back, and may move the window at any time: the remembered bounds follow the window, and each such change is
// reported so that it is saved. Changes under a drag still running, or after the exit, are not picture-in-picture's.
TEST(NativeDesktopPipWindowDelegateTest, ChangesTheWindowSystemMakesOfItsOwnAccordAreRememberedAndReported) {
    FakeWindowPort port;
    port.windowManager = true;
    NativeDesktopPipWindowDelegate pip(port);
    int reports = 0;
    pip.setSystemBoundsListener([&] { ++reports; });
    runTask(pip.enterPipWindow());

    pip.startWindowResize(Geometry::hitRight);
    port.windowSystemPlaces(QRect(1456, 768, 470, 248));
    EXPECT_EQ(reports, 0) << "read at the end of the drag";
    port.releaseButton(QRect(1456, 768, 480, 248));
    pip.endWindowResize();
    EXPECT_EQ(reports, 1);

    struct Step {
        const char *name;
        QRect at;
        int reports;
    };
    const Step steps[] = {
        {"the size given once the release was seen", QRect(1456, 768, 520, 248), 2},
        {"the same place again", QRect(1456, 768, 520, 248), 2},
        {"a move of the window system's own", QRect(100, 100, 520, 248), 3},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        port.windowSystemPlaces(step.at);
        EXPECT_EQ(pip.rememberedPipLogicalBounds(), QRectF(step.at));
        EXPECT_EQ(pip.currentPipWindowBounds(), QRectF(step.at));
        EXPECT_EQ(reports, step.reports);
    }

    runTask(pip.exitPipWindow(false));
    port.windowSystemPlaces(QRect(0, 0, 1280, 720));
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), QRectF(100, 100, 520, 248));
    EXPECT_EQ(reports, 3);
}

} // namespace
} // namespace nimbral
