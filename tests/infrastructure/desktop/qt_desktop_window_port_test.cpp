/*
 * Runs the picture-in-picture delegate through the Qt port against a real QWindow, covering entry,
 * stepping, exit, a lost window and changes made from outside. Each test registers a window with
 * DesktopWindowHost, builds a port and hands it to a delegate, so the registration is how the port
 * comes to its window. Results are read from the QWindow itself and from the bounds the delegate
 * remembers. Where the window system may answer late, the checks spin the event loop until the
 * expected geometry shows. Tests that create a window skip themselves when no GUI application is
 * running.
 */
#include "infrastructure/desktop/qt_desktop_window_port.h"

#include "infrastructure/desktop/desktop_window_host.h"
#include "infrastructure/desktop/geometry_print.h"
#include "infrastructure/desktop/native_desktop_pip_window_delegate.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <memory>

namespace nimbral {
namespace {

using testing::runTask;
using testing::spinUntil;

// The cast gives null both without an application object and with a plain QCoreApplication, and a
// QWindow can be created in neither case.
bool hasDisplay() {
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// Registers a window as the application's main window for one test.
class ScopedMainWindow {
public:
    explicit ScopedMainWindow(QWindow *window) { DesktopWindowHost::registerMainWindow(window); }
    // Clears the registration even when an ASSERT leaves the test early. Declare this object after
    // a stack window, so that it is destroyed first and the host is not left with a dead window.
    ~ScopedMainWindow() { DesktopWindowHost::registerMainWindow(nullptr); }
    // A copy's destructor would unregister the window while the original still counts on it.
    ScopedMainWindow(const ScopedMainWindow &) = delete;
    ScopedMainWindow &operator=(const ScopedMainWindow &) = delete;
};

// The real port with a chosen work area, for screens smaller than the virtual display.
class PortWithWorkArea final : public QtDesktopWindowPort {
public:
    explicit PortWithWorkArea(QRect area) : _area(area) {}
    std::optional<QRect> workArea() const override { return _area; }

private:
    QRect _area;
};

// A normal window of at least 640 x 480, the smallest size an exit gives back.
const QRect normalGeometry(30, 40, 660, 500);

// Returns void because the ASSERT macros leave the enclosing function with a plain return. Tests
// call it before they build the port, so entry starts from a window already on screen.
void showAndWait(QWindow &window) {
    ASSERT_TRUE(spinUntil([&] { return window.isExposed(); })) << "the window was never exposed";
    // Placement is checked in device-independent pixels equal to physical ones.
    ASSERT_EQ(window.devicePixelRatio(), 1.0) << "expects an unscaled virtual display";
}

TEST(QtDesktopWindowPortTest, EntryFromAMaximizedWindowIsUndoneOnExit) {
    if (!hasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    QWindow window;
    window.setGeometry(normalGeometry);
    window.showMaximized();
    showAndWait(window);
    ASSERT_TRUE(window.windowStates().testFlag(Qt::WindowMaximized));
    // Taken after showing and before entry, so the exit can be compared with exactly what the
    // entry found.
    const Qt::WindowFlags normalFlags = window.flags();
    ScopedMainWindow registered(&window);
    QtDesktopWindowPort port;
    NativeDesktopPipWindowDelegate pip(port);

    ASSERT_TRUE(runTask(pip.enterPipWindow()));
    const QRect work = window.screen()->availableGeometry();
    // The default placement is 440 x 248, 24 pixels in from the right and bottom of the work area.
    // On a 1920 x 1040 area at the origin that is 1920 - 440 - 24 = 1456 and 1040 - 248 - 24 =
    // 768.
    const QRect corner(work.x() + work.width() - 440 - 24, work.y() + work.height() - 248 - 24, 440, 248);
    EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.windowStates().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(spinUntil([&] { return window.geometry() == corner; }))
        << "geometry " << ::testing::PrintToString(window.geometry());
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), QRectF(corner));

    ASSERT_TRUE(runTask(pip.exitPipWindow(true)));
    EXPECT_EQ(window.flags(), normalFlags);
    EXPECT_TRUE(window.windowStates().testFlag(Qt::WindowMaximized));
    // The normal rectangle is expected although the maximized state is set, which holds only on a
    // display where nothing enlarges a maximized window.
    EXPECT_TRUE(spinUntil([&] { return window.geometry() == normalGeometry; }))
        << "geometry " << ::testing::PrintToString(window.geometry());
    EXPECT_EQ(pip.currentPipWindowBounds(), std::nullopt);
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), QRectF(corner));
}

TEST(QtDesktopWindowPortTest, StepMovesTheWindowBeforeItIsAwaitedAndRefusesASizeBeyondTheWorkArea) {
    if (!hasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    QWindow window;
    window.setGeometry(normalGeometry);
    window.show();
    showAndWait(window);
    ScopedMainWindow registered(&window);

    {
        // This scope destroys the first delegate and port before the second pair takes over the
        // same window. The exit at its end puts the window back to normalGeometry, which the last
        // check of the test relies on.
        QtDesktopWindowPort port;
        NativeDesktopPipWindowDelegate pip(port);
        ASSERT_TRUE(runTask(pip.enterPipWindow()));
        const QRect before = window.geometry();

        QCoro::Task<bool> pending = pip.stepPipWindowSize(true);
        // One step widens 440 x 248 to 540 x 304 and keeps the bottom-right corner, so the left
        // edge moves by 100 and the top by 56. The geometry is compared before the task is awaited
        // and without spinning.
        const QRect stepped(before.x() + before.width() - 540, before.y() + before.height() - 304, 540, 304);
        EXPECT_EQ(window.geometry(), stepped);
        EXPECT_EQ(pip.rememberedPipLogicalBounds(), QRectF(stepped));
        EXPECT_TRUE(runTask(std::move(pending)));
        ASSERT_TRUE(runTask(pip.exitPipWindow(false)));
    }

    // The default size still fits here: 500 - 440 - 24 = 36 and 400 - 248 - 24 = 128. The next
    // step would be 540 wide, more than the 500 available, so it has to be refused.
    PortWithWorkArea narrowPort(QRect(0, 0, 500, 400));
    NativeDesktopPipWindowDelegate pip(narrowPort);
    ASSERT_TRUE(runTask(pip.enterPipWindow()));
    const QRect placed(36, 128, 440, 248);
    EXPECT_TRUE(spinUntil([&] { return window.geometry() == placed; }));

    EXPECT_FALSE(runTask(pip.stepPipWindowSize(true)));
    EXPECT_EQ(window.geometry(), placed);
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), QRectF(placed));
    EXPECT_TRUE(runTask(pip.exitPipWindow(false)));
    EXPECT_TRUE(spinUntil([&] { return window.geometry() == normalGeometry; }));
}

// Needs no display, since no window is created and the host is registered with null.
TEST(QtDesktopWindowPortTest, WithoutARegisteredWindowEnterAndStepFail) {
    ScopedMainWindow registered(nullptr);
    QtDesktopWindowPort port;
    NativeDesktopPipWindowDelegate pip(port);

    EXPECT_FALSE(runTask(pip.enterPipWindow()));
    EXPECT_FALSE(runTask(pip.stepPipWindowSize(true)));
    EXPECT_FALSE(runTask(pip.exitPipWindow(true)));
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), std::nullopt);
}

TEST(QtDesktopWindowPortTest, DestroyedMainWindowReadsAsNoneAndExitStillEndsPip) {
    if (!hasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    auto window = std::make_unique<QWindow>();
    window->setGeometry(normalGeometry);
    window->show();
    showAndWait(*window);
    ScopedMainWindow registered(window.get());
    QtDesktopWindowPort port;
    NativeDesktopPipWindowDelegate pip(port);
    ASSERT_TRUE(runTask(pip.enterPipWindow()));
    const std::optional<QRectF> remembered = pip.rememberedPipLogicalBounds();

    // The window dies while still registered, so the port has to notice this by itself. The guard
    // keeps no pointer of its own and only registers null later.
    window.reset();
    EXPECT_FALSE(runTask(pip.stepPipWindowSize(true)));
    EXPECT_FALSE(runTask(pip.exitPipWindow(true)));
    EXPECT_FALSE(pip.canMakePipLarger());
    EXPECT_FALSE(pip.canMakePipSmaller());
    EXPECT_EQ(pip.currentPipWindowBounds(), std::nullopt);
    // A failed exit turns picture-in-picture off but keeps the bounds remembered for the next
    // entry.
    EXPECT_EQ(pip.rememberedPipLogicalBounds(), remembered);
}

// What the window system does to the window reaches the delegate through the port: a change the delegate did not
// make is remembered once Qt reports it.
TEST(QtDesktopWindowPortTest, AChangeTheDelegateDidNotMakeIsRememberedOnceQtReportsIt) {
    if (!hasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    QWindow window;
    window.setGeometry(normalGeometry);
    window.show();
    showAndWait(window);
    ScopedMainWindow registered(&window);
    QtDesktopWindowPort port;
    NativeDesktopPipWindowDelegate pip(port);
    ASSERT_TRUE(runTask(pip.enterPipWindow()));

    const QRect elsewhere(120, 90, 480, 270);
    // Bypasses the port and the delegate, as a window manager's own move would. The delegate can
    // learn of it only through the port's geometry listener, hence the wait.
    window.setGeometry(elsewhere);
    EXPECT_TRUE(spinUntil([&] { return pip.rememberedPipLogicalBounds() == QRectF(elsewhere); }))
        << ::testing::PrintToString(pip.rememberedPipLogicalBounds());
    ASSERT_TRUE(runTask(pip.exitPipWindow(true)));
}

} // namespace
} // namespace nimbral
