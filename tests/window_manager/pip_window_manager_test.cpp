// The picture-in-picture window on a real window manager (openbox), driven by the real pointer through XTest
// (xdotool): what a user's drag on an edge, a corner or the middle of the window does to the window the X
// server holds.

#include "infrastructure/desktop/desktop_window_host.h"
#include "infrastructure/desktop/geometry_print.h"
#include "infrastructure/desktop/native_desktop_pip_window_delegate.h"
#include "infrastructure/desktop/qt_desktop_window_port.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/fake_native_fullscreen.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/view_mode_controller.h"
#include "presentation/widgets/stage/stage_host.h"
#include "presentation/widgets/stage/stage_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/playback_fixtures.h"
#include "support/manual_timer_source.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::runTask;
using testing::spinUntil;

// Long enough for a loaded machine; a wait that runs out fails the check that follows it.
constexpr auto kSettle = 20s;

xcb_connection_t *x11() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t rootWindow() {
    return xcb_setup_roots_iterator(xcb_get_setup(x11())).data->root;
}

xcb_atom_t atom(const char *name) {
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(x11(), xcb_intern_atom(x11(), 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

std::optional<QByteArray> property(xcb_window_t window, const char *name) {
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        x11(), xcb_get_property(x11(), 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::optional<QByteArray> value;
    if (reply && reply->type != XCB_ATOM_NONE)
        value =
            QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// The window's rectangle as the X server holds it, in root coordinates.
QRect serverGeometry(const QWindow &window) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_geometry_reply_t *size = xcb_get_geometry_reply(x11(), xcb_get_geometry(x11(), id), nullptr);
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(x11(), xcb_translate_coordinates(x11(), id, rootWindow(), 0, 0), nullptr);
    QRect rect;
    if (size && origin) rect = QRect(origin->dst_x, origin->dst_y, size->width, size->height);
    std::free(size);
    std::free(origin);
    return rect;
}

// One xdotool command, run to its end.
bool pointer(const QStringList &arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    return xdotool.waitForFinished(30000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

bool movePointerTo(QPoint at) {
    return pointer({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// The window manager has handled every event the server queued before this call: a new title makes it
// write the window's visible name, after the events before it.
bool windowManagerCaughtUp(QWindow &window) {
    static int round = 0;
    const QString title = QStringLiteral("pip barrier %1").arg(++round);
    window.setTitle(title);
    return spinUntil(
        [&] {
            const std::optional<QByteArray> shown =
                property(static_cast<xcb_window_t>(window.winId()), "_NET_WM_VISIBLE_NAME");
            return shown && QString::fromUtf8(*shown).contains(title);
        },
        kSettle);
}

// The screen position of the last pointer move that reached a window.
class PointerMoves final : public QObject {
public:
    explicit PointerMoves(QWindow &window) : m_window(window) { m_window.installEventFilter(this); }
    ~PointerMoves() override { m_window.removeEventFilter(this); }
    QPoint last;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseMove)
            last = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        return false;
    }

private:
    QWindow &m_window;
};

// openbox on this program's display, for the whole program.
class Openbox {
public:
    static QString start() {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return QStringLiteral("openbox is not installed (scripts/install-deps.sh installs it)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return QStringLiteral("xdotool is not installed (scripts/install-deps.sh installs it)");
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ||
            !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            return QStringLiteral("no X display");
        process() = std::make_unique<QProcess>();
        process()->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!process()->waitForStarted(30000)) return QStringLiteral("openbox did not start");
        const bool managing =
            spinUntil([] { return property(rootWindow(), "_NET_SUPPORTING_WM_CHECK").has_value(); }, kSettle);
        if (!managing) return QStringLiteral("openbox never took the display");
        return runsItsLoop() ? QString() : QStringLiteral("openbox never finished starting");
    }

    static void stop() {
        if (!process()) return;
        process()->terminate();
        if (!process()->waitForFinished(30000)) process()->kill();
        process().reset();
    }

private:
    // openbox names itself long before it runs its loop and drops what it is asked in between, a window to show
    // among it. Its loop answers a request for a window's frame extents: asked again until it does.
    static bool runsItsLoop() {
        const xcb_window_t probe = xcb_generate_id(x11());
        xcb_create_window(x11(), XCB_COPY_FROM_PARENT, probe, rootWindow(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = probe;
        request.type = atom("_NET_REQUEST_FRAME_EXTENTS");
        const auto answered = [&] { return property(probe, "_NET_FRAME_EXTENTS").has_value(); };
        QElapsedTimer waited;
        waited.start();
        bool running = false;
        while (!running && !waited.hasExpired(std::chrono::milliseconds(kSettle).count())) {
            xcb_send_event(x11(), 0, rootWindow(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&request));
            xcb_flush(x11());
            running = spinUntil(answered, 100ms);
        }
        xcb_destroy_window(x11(), probe);
        xcb_flush(x11());
        return running;
    }

    static std::unique_ptr<QProcess> &process() {
        static std::unique_ptr<QProcess> running;
        return running;
    }
};

// The view modes' window operations, routed as the home screen routes the stage's.
class ViewModesHost final : public StageHost {
public:
    ViewModeController *modes = nullptr;

    void openAudioTracks() override {}
    void openSubtitleTracks() override {}
    void toggleFullscreen() override {}
    void toggleDesktopPip() override {}
    void restoreFromMiniOrPip() override {}
    void closeMiniOrPip() override {}
    void startWindowDrag() override { modes->startWindowDrag(); }
    void startWindowResize(int edge) override { modes->startWindowResize(edge); }
    void resizePipWindowByDelta(int edge, QPointF delta) override { modes->resizePipWindowByDelta(edge, delta); }
    void endWindowResize() override { modes->endWindowResize(); }
    void stepPipWindowSize(bool larger) override {
        modes->start(modes->stepPipWindowSize(larger), QStringLiteral("stepPipWindowSize"));
    }
    bool canMakePipSmaller() const override { return modes->canMakePipSmaller(); }
    bool canMakePipLarger() const override { return modes->canMakePipLarger(); }
};

// The stage, the view modes and the picture-in-picture window on the application's real window.
struct PipRig {
    explicit PipRig(L10nBridge &l10n) : controller(rig.build()) {
        modes = std::make_unique<ViewModeController>(controller, home, pip, fullscreen);
        host.modes = modes.get();
        stage = std::make_unique<StageViewModel>(controller, home, l10n, host, timers, [](ChannelPtr) {});
    }

    testing::ControllerRig rig;
    testing::PlayerControllerPeer &controller;
    HomeScreenState home;
    testing::ManualTimerSource timers;
    QtDesktopWindowPort port;
    NativeDesktopPipWindowDelegate pip{port};
    std::shared_ptr<testing::FakeNativeFullscreen> fullscreen = std::make_shared<testing::FakeNativeFullscreen>();
    std::unique_ptr<ViewModeController> modes;
    ViewModesHost host;
    std::unique_ptr<StageViewModel> stage;
};

const QByteArray kStagePage = R"(
Item {
    required property StageViewModel stageModel
    VideoStage {
        anchors.fill: parent
        model: parent.stageModel
        transportBar: Component { Rectangle { implicitHeight: 111; color: "#203040" } }
        upNextCard: Component { Rectangle { implicitWidth: 600; implicitHeight: 150; color: "#405060" } }
        countdownCard: Component { Rectangle { implicitWidth: 600; implicitHeight: 150; color: "#506070" } }
    }
}
)";

class PipWindowManagerTest : public testing::NimbralQmlFixture {
protected:
    static void SetUpTestSuite() {
        NimbralQmlFixture::SetUpTestSuite();
        startFailure() = Openbox::start();
    }
    static void TearDownTestSuite() { Openbox::stop(); }
    static QString &startFailure() {
        static QString failure;
        return failure;
    }

    void SetUp() override {
        NimbralQmlFixture::SetUp();
        if (IsSkipped()) return;
        // Loudly: without the window manager the test would prove nothing.
        ASSERT_TRUE(startFailure().isEmpty()) << startFailure().toStdString();
        m_rig = std::make_unique<PipRig>(services().l10n());
    }

    // The window first, then what it shows.
    void TearDown() override {
        DesktopWindowHost::registerMainWindow(nullptr);
        testing::QmlFixture::TearDown();
        m_rig.reset();
        NimbralQmlFixture::TearDown();
    }

    // A live channel playing in the picture-in-picture window, which the window manager manages.
    void enterPip() {
        m_rig->rig.engine.publish(testing::snapshotOf(testing::liveChannel("news"), PlaybackStatus::playing));
        ASSERT_TRUE(load("import QtQuick\nimport Nimbral\n" + kStagePage, QSize(900, 600),
                         {{"stageModel", QVariant::fromValue(m_rig->stage.get())}}));
        DesktopWindowHost::registerMainWindow(&view());
        runTask(m_rig->modes->toggleDesktopPip());
        ASSERT_TRUE(m_rig->controller.isDesktopPipMode());
        ASSERT_TRUE(spinUntil(
            [&] { return property(static_cast<xcb_window_t>(view().winId()), "_NET_FRAME_EXTENTS").has_value(); },
            kSettle))
            << "the window manager never managed the window";
        // The stage shows the window chrome once it has recomputed.
        ASSERT_TRUE(
            spinUntil([&] { return visualItem(QStringLiteral("pip_corner_resize_grip")) != nullptr; }, kSettle));
    }

    // Puts the window at `rect` as a fresh entry would, and waits until the server has it there.
    void placeAt(QRect rect) {
        ASSERT_TRUE(runTask(m_rig->pip.enterPipWindow(QRectF(rect))));
        ASSERT_TRUE(spinUntil([&] { return serverGeometry(view()) == rect; }, kSettle))
            << "placed at " << ::testing::PrintToString(serverGeometry(view()));
        ASSERT_TRUE(windowManagerCaughtUp(view()));
        ASSERT_TRUE(waitForFrame());
    }

    // Presses the left button at `from`, moves by `by` in steps and releases, as a hand does that watches the
    // window: each step once the program has seen the one before, until the window manager runs the drag (the
    // window left where it was), and the release once it does. The program hands a move to the window manager
    // only when it has seen the pointer pass the drag threshold, which on a busy machine could otherwise come
    // after the last step, or after the release.
    void drag(QPoint from, QPoint by) {
        const QRect before = serverGeometry(view());
        PointerMoves seen(view());
        ASSERT_TRUE(movePointerTo(from));
        ASSERT_TRUE(windowManagerCaughtUp(view()));
        ASSERT_TRUE(pointer({QStringLiteral("mousedown"), QStringLiteral("1")}));
        ASSERT_TRUE(spinUntil([] { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }, kSettle))
            << "the press never reached the window";
        ASSERT_TRUE(windowManagerCaughtUp(view()));
        constexpr int steps = 8;
        for (int step = 1; step <= steps; ++step) {
            const QPoint at = from + by * step / steps;
            ASSERT_TRUE(movePointerTo(at));
            ASSERT_TRUE(windowManagerCaughtUp(view()));
            ASSERT_TRUE(spinUntil([&] { return seen.last == at || serverGeometry(view()) != before; }, kSettle))
                << "the program never saw the pointer at " << ::testing::PrintToString(at);
        }
        ASSERT_TRUE(spinUntil([&] { return serverGeometry(view()) != before; }, kSettle))
            << "the window manager never ran the drag";
        ASSERT_TRUE(pointer({QStringLiteral("mouseup"), QStringLiteral("1")}));
        ASSERT_TRUE(windowManagerCaughtUp(view()));
    }

    // The window stays at `rect` while the pointer moves on with no button held.
    void expectStaysWhileThePointerMoves(QPoint from, QRect rect) {
        for (const QPoint step : {QPoint(30, 20), QPoint(60, 45), QPoint(90, 70)}) {
            ASSERT_TRUE(movePointerTo(from + step));
            ASSERT_TRUE(windowManagerCaughtUp(view()));
        }
        EXPECT_EQ(serverGeometry(view()), rect) << "the window followed the pointer after the release";
    }

    std::unique_ptr<PipRig> m_rig;
};

TEST_F(PipWindowManagerTest, EdgesAndCornersResizeToTheReleaseWithinTheLimitsAndOnlyTheMiddleMovesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(enterPip());
    const QRect start(400, 300, 440, 248);
    const int w = start.width();
    const int h = start.height();
    struct Case {
        const char *name;
        QPoint press; // in the window, 3 px inside an edge, or on the grip
        QPoint by;
        QRect released;
    };
    const Case cases[] = {
        {"right edge", {w - 4, h / 2}, {80, 0}, QRect(400, 300, 520, 248)},
        {"left edge", {3, h / 2}, {-80, 0}, QRect(320, 300, 520, 248)},
        {"top edge", {w / 2, 3}, {0, -50}, QRect(400, 250, 440, 298)},
        {"bottom edge", {w / 2, h - 4}, {0, 50}, QRect(400, 300, 440, 298)},
        {"top-left corner", {3, 3}, {-40, -30}, QRect(360, 270, 480, 278)},
        {"top-right corner", {w - 4, 3}, {40, -30}, QRect(400, 270, 480, 278)},
        {"bottom-left corner", {3, h - 4}, {-40, 30}, QRect(360, 300, 480, 278)},
        {"bottom-right grip", {w - 7, h - 7}, {60, 40}, QRect(400, 300, 500, 288)},
        {"left edge past the minimum width", {3, h / 2}, {200, 0}, QRect(520, 300, 320, 248)},
        {"bottom-right grip past the maximum size", {w - 7, h - 7}, {700, 400}, QRect(400, 300, 960, 540)},
    };
    int resizedAsExpected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A click on the bare desktop first ends any loop an earlier case left the window manager in.
        ASSERT_TRUE(pointer({QStringLiteral("mousemove"), QStringLiteral("1590"), QStringLiteral("990"),
                             QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_NO_FATAL_FAILURE(placeAt(start));

        ASSERT_NO_FATAL_FAILURE(drag(start.topLeft() + c.press, c.by));
        const bool released = spinUntil([&] { return serverGeometry(view()) == c.released; }, kSettle);
        EXPECT_TRUE(released) << "after the release the window is at "
                              << ::testing::PrintToString(serverGeometry(view()));
        EXPECT_TRUE(spinUntil([&] { return m_rig->controller.savedPipLogicalBounds() == QRectF(c.released); }, kSettle))
            << "saved " << ::testing::PrintToString(m_rig->controller.savedPipLogicalBounds());
        ASSERT_NO_FATAL_FAILURE(expectStaysWhileThePointerMoves(start.topLeft() + c.press + c.by, c.released));
        if (released && serverGeometry(view()) == c.released) ++resizedAsExpected;
    }
    std::cout << "[ drags ] " << resizedAsExpected << " of " << std::size(cases)
              << " edge and corner drags resized the window as expected\n";

    {
        SCOPED_TRACE("the middle moves the window");
        ASSERT_NO_FATAL_FAILURE(placeAt(start));
        const QPoint middle = start.center();
        const QPoint by(100, -80);
        ASSERT_NO_FATAL_FAILURE(drag(middle, by));
        // The move starts once the pointer passed the drag threshold; how much further the pointer got before
        // the window manager took over depends on the machine's load. So: the same size, moved the pointer's
        // way by more than the threshold, and never past the pointer.
        const int threshold = QGuiApplication::styleHints()->startDragDistance();
        const auto movedWithThePointer = [&] {
            const QRect now = serverGeometry(view());
            const QPoint shift = now.topLeft() - start.topLeft();
            return now.size() == start.size() && shift.x() > 0 && shift.x() <= by.x() && shift.y() < 0 &&
                   shift.y() >= by.y() && shift.manhattanLength() > threshold;
        };
        EXPECT_TRUE(spinUntil(movedWithThePointer, kSettle))
            << "after the release the window is at " << ::testing::PrintToString(serverGeometry(view()));
        const QRect moved = serverGeometry(view());
        EXPECT_TRUE(spinUntil([&] { return m_rig->controller.savedPipLogicalBounds() == QRectF(moved); }, kSettle))
            << "saved " << ::testing::PrintToString(m_rig->controller.savedPipLogicalBounds());
        ASSERT_NO_FATAL_FAILURE(expectStaysWhileThePointerMoves(middle + by, moved));
    }

    // The chrome still takes a click after the window manager's drags.
    QQuickItem *larger = visualItem(QStringLiteral("pip_size_larger_button"));
    ASSERT_TRUE(larger);
    const QRect before = serverGeometry(view());
    const QPoint centre = larger->mapToGlobal(QPointF(larger->width() / 2, larger->height() / 2)).toPoint();
    ASSERT_TRUE(movePointerTo(centre));
    ASSERT_TRUE(pointer({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(spinUntil([&] { return serverGeometry(view()).width() > before.width(); }, kSettle))
        << "the larger button did nothing: " << ::testing::PrintToString(serverGeometry(view()));
}

} // namespace
} // namespace nimbral
