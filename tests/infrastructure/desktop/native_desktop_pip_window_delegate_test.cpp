#include "infrastructure/desktop/native_desktop_pip_window_delegate.h"

#include "infrastructure/desktop/desktop_pip_window_geometry.h"
#include "infrastructure/desktop/geometry_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace nimbral {
namespace {

using testing::runTask;
using Geometry = DesktopPipWindowGeometry;

std::string describe(QRect r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

std::string describe(Qt::WindowFlags flags) {
    std::string text = "window";
    if (flags.testFlag(Qt::FramelessWindowHint)) text += "+frameless";
    if (flags.testFlag(Qt::WindowStaysOnTopHint)) text += "+on-top";
    return text;
}

// A window in memory that logs every change made to it.
class FakeWindowPort final : public DesktopWindowPort {
public:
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
    void startSystemMove() override { changes.push_back("system move"); }
    void activate() override { changes.push_back("activate"); }
    void setTitle(const QString &title) override { changes.push_back("title " + title.toStdString()); }

    std::vector<std::string> takeChanges() { return std::exchange(changes, {}); }
};

using Changes = std::vector<std::string>;

TEST(NativeDesktopPipWindowDelegateTest, MaximizedWindowIsRestoredBeforeRecordingAndMaximizedAgainOnExit) {
    FakeWindowPort port;
    port.maximized = true;
    std::swap(port.rect, port.maximizedRect); // the window shows the maximized rectangle
    NativeDesktopPipWindowDelegate pip(port);

    EXPECT_TRUE(runTask(pip.enterPipWindow()));
    EXPECT_EQ(port.takeChanges(), (Changes{"normal", "flags window+frameless+on-top", "rect 1456,768 440x248"}));
    EXPECT_EQ(pip.currentPipWindowBounds(), rectFromEdges(1456, 768, 1896, 1016));
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), rectFromEdges(1456, 768, 1896, 1016));

    EXPECT_TRUE(runTask(pip.exitPipWindow(true)));
    EXPECT_EQ(port.takeChanges(), (Changes{"flags window", "rect 300,200 1024x768", "maximized", "activate"}));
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
    EXPECT_EQ(port.takeChanges(), (Changes{"flags window", "rect 40,30 640x480", "normal"}));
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
    EXPECT_EQ(port.takeChanges().size(), 4u); // the last two moves stay at the minimum and cost no call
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
    EXPECT_EQ(port.takeChanges(), (Changes{"flags window", "rect 300,200 1024x768", "normal"}));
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

} // namespace
} // namespace nimbral
