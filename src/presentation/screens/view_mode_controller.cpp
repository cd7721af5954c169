/*
 * Carries the window through fullscreen and picture-in-picture by pairing flags in the player
 * controller with awaited calls on the native window. Leaving picture-in-picture for restore or
 * close runs through one shared step, which tells its caller whether the screen is still there to
 * continue. Bounds flow the other way: the window delegate remembers them, and they are handed to
 * the controller for saving after a change, in a detached task. A signal asks the stage to read
 * its step buttons again when the window's size may have changed what they allow.
 */
#include "presentation/screens/view_mode_controller.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "infrastructure/desktop/desktop_pip_window_delegate.h"
#include "infrastructure/desktop/native_fullscreen.h"
#include "presentation/screens/home_screen_state.h"

#include <QPointer>
#include <exception>

namespace nimbral {
namespace {

const QString kViewModesLogTag = QStringLiteral("ViewModes");

// A false answer ends the calling operation: the flag changes, focus request and bounds write that
// would follow a wait are dropped.
bool stillThere(const QPointer<ViewModeController> &self, const HomeScreenState &home) {
    return self && !home.isDisposed();
}

// The filtered channels count only while no VOD context is active; the total count and the last
// live channel count in either case. With a VOD context, 0 channels in total and no last live
// channel the answer is false, even if the filtered list has entries.
bool mayStartPlaybackForPip(const PlayerController &controller) {
    return (!controller.activeVodContext() && !controller.filteredChannels()->empty()) ||
           controller.totalChannelCount() > 0 || controller.lastLiveChannel() != nullptr;
}

} // namespace

ViewModeController::ViewModeController(PlayerController &controller, HomeScreenState &home,
                                       DesktopPipWindowDelegate &pipWindow,
                                       std::shared_ptr<NativeFullscreen> fullscreen, QObject *parent)
    : QObject(parent), m_controller(controller), m_home(home), m_pipWindow(pipWindow),
      m_fullscreen(std::move(fullscreen)) {
    // What the window manager does to the window comes with no event of ours: each change saves the bounds.
    m_pipWindow.setSystemBoundsListener([this] {
        // The delegate can still report a window change after the screen was disposed; such a
        // report neither saves bounds nor asks for a rebuild.
        if (m_home.isDisposed()) return;
        syncSavedPipWindowBounds();
        emit stageRebuildRequested();
    });
}

ViewModeController::~ViewModeController() {
    // The listener holds a bare pointer to this object while the delegate lives on, so it is
    // replaced by an empty one before the object goes.
    m_pipWindow.setSystemBoundsListener({});
}

void ViewModeController::_recordInteraction() {
    m_home.recordUserInteraction();
}

QCoro::Task<> ViewModeController::_setNativeFullscreen(bool on) {
    // Held by the frame: the task may outlive this controller.
    const std::shared_ptr<NativeFullscreen> fullscreen = m_fullscreen;
    // Fetched before the first wait, so the handler below needs no member of this object.
    SafeLogger &logger = m_controller.logger();
    try {
        if (on)
            co_await fullscreen->showFullScreen();
        else
            co_await fullscreen->showNormal();
    } catch (const std::exception &error) {
        // The flag already holds the wanted state; the window catches up on the next toggle.
        logger.warning(kViewModesLogTag,
                       QStringLiteral("Native fullscreen failed: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> ViewModeController::toggleFullscreen() {
    const QPointer<ViewModeController> self(this);
    // The goal is fixed before the first wait, so a flag changed by an overlapping operation does
    // not reverse what this call set out to do.
    const bool target = !m_controller.isFullscreen();
    if (target && m_controller.isDesktopPipMode()) {
        // Leaving for fullscreen keeps the last saved bounds: the window is not a small one any more.
        co_await m_pipWindow.exitPipWindow(true);
        if (!stillThere(self, m_home)) co_return;
        // Cleared only after the small window was left, and before the fullscreen flag is set, so
        // this path does not put both modes on together.
        m_controller.setDesktopPipMode(false);
    }
    m_controller.setFullscreen(target);
    _recordInteraction();
    co_await _setNativeFullscreen(target);
}

// Runs without looking at the current flag, so it also sends the native window to normal when
// fullscreen was already off. It records no interaction; callers that need one do so themselves.
QCoro::Task<> ViewModeController::leaveFullscreen() {
    m_controller.setFullscreen(false);
    co_await _setNativeFullscreen(false);
}

QCoro::Task<> ViewModeController::toggleDesktopPip() {
    const QPointer<ViewModeController> self(this);
    _recordInteraction();
    if (m_controller.isDesktopPipMode()) {
        co_await restoreFromMiniOrPip();
        co_return;
    }
    const PlaybackSnapshot &snapshot = m_controller.currentSnapshot();
    // An active channel that is idle also gets a start attempt. The snapshot is fetched again
    // after it, because the start may have brought a channel; without one there is nothing to show
    // and the mode stays off.
    if (!snapshot.activeChannel() || snapshot.status() == PlaybackStatus::idle) {
        if (mayStartPlaybackForPip(m_controller)) {
            co_await m_controller.togglePlayPause();
            if (!stillThere(self, m_home)) co_return;
        }
        // A channel that is still idle is enough: the window shows whatever comes.
        if (!m_controller.currentSnapshot().activeChannel()) co_return;
    }
    // Fullscreen goes first, so that the small window is entered from a normal one and the two
    // flags are not both on.
    if (m_controller.isFullscreen()) {
        co_await leaveFullscreen();
        if (!stillThere(self, m_home)) co_return;
    }
    m_controller.setDesktopPipMode(true);
    co_await m_pipWindow.enterPipWindow(m_controller.savedPipLogicalBounds());
    if (!stillThere(self, m_home)) co_return;
    // Entering may leave the delegate with other bounds than the saved ones passed in, so what it
    // now remembers is saved.
    syncSavedPipWindowBounds();
}

// Answers true as well when picture-in-picture was off, so callers go on in that case. The mode
// flag is not touched here: the controller call that each caller makes next deals with it.
QCoro::Task<bool> ViewModeController::_recordAndLeavePipWindow() {
    const QPointer<ViewModeController> self(this);
    _recordInteraction();
    if (!m_controller.isDesktopPipMode()) co_return true;
    co_await m_pipWindow.exitPipWindow(true);
    if (!stillThere(self, m_home)) co_return false;
    syncSavedPipWindowBounds();
    co_return true;
}

QCoro::Task<> ViewModeController::restoreFromMiniOrPip() {
    // Awaited in a statement of its own: g++ 12 leaks the frame of a task awaited inside a condition.
    const bool screenStays = co_await _recordAndLeavePipWindow();
    if (!screenStays) co_return;
    // Also with picture-in-picture already off: the player of what plays comes back.
    m_controller.restoreFromDesktopPip();
    m_home.requestStageFocus();
}

// Shares its first half with restoring, but ends in the controller's close and requests no stage
// focus.
QCoro::Task<> ViewModeController::closeMiniOrPip() {
    const bool screenStays = co_await _recordAndLeavePipWindow();
    if (!screenStays) co_return;
    co_await m_controller.closeDesktopPip();
}

void ViewModeController::syncSavedPipWindowBounds() {
    // With no remembered bounds nothing is written, and the earlier saved ones stay.
    if (const std::optional<QRectF> bounds = m_pipWindow.rememberedPipLogicalBounds())
        start(m_controller.savePipWindowBounds(*bounds), QStringLiteral("savePipWindowBounds"));
}

void ViewModeController::startWindowDrag() {
    m_pipWindow.startWindowDrag();
}

void ViewModeController::startWindowResize(int edge) {
    m_pipWindow.startWindowResize(edge);
}

void ViewModeController::resizePipWindowByDelta(int edge, QPointF delta) {
    // Both answers are taken before the resize and compared after it, so a drag asks for a rebuild
    // only when a step button changes. Growing away from the smallest size, for instance, turns
    // the first from false to true. Bounds are not saved per delta; endWindowResize() does that
    // once.
    const bool couldShrink = m_pipWindow.canMakePipSmaller();
    const bool couldGrow = m_pipWindow.canMakePipLarger();
    m_pipWindow.resizePipWindowByDelta(edge, delta);
    if (m_home.isDisposed()) return;
    if (couldShrink != m_pipWindow.canMakePipSmaller() || couldGrow != m_pipWindow.canMakePipLarger())
        emit stageRebuildRequested();
}

void ViewModeController::endWindowResize() {
    m_pipWindow.endWindowResize();
    syncSavedPipWindowBounds();
}

QCoro::Task<> ViewModeController::stepPipWindowSize(bool larger) {
    const QPointer<ViewModeController> self(this);
    co_await m_pipWindow.stepPipWindowSize(larger);
    if (!stillThere(self, m_home)) co_return;
    syncSavedPipWindowBounds();
    // Asked for after each step without comparing the limits, unlike during a drag.
    emit stageRebuildRequested();
}

bool ViewModeController::canMakePipSmaller() const {
    return m_pipWindow.canMakePipSmaller();
}

bool ViewModeController::canMakePipLarger() const {
    return m_pipWindow.canMakePipLarger();
}

// The failure handler captures the logger by reference and the label by value, not this object:
// the task may finish after the controller is gone, so the logger has to outlive the tasks started
// here.
void ViewModeController::start(QCoro::Task<> task, const QString &what) {
    SafeLogger &logger = m_controller.logger();
    async::runDetached(std::move(task), [&logger, what](const QString &failure) {
        logger.warning(kViewModesLogTag, what + QStringLiteral(" failed: ") + failure);
    });
}

} // namespace nimbral
