#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointF>
#include <QString>
#include <memory>

namespace nimbral {

class DesktopPipWindowDelegate;
class HomeScreenState;
class NativeFullscreen;
class PlayerController;

// The home screen's fullscreen and picture-in-picture operations: the controller's flags first, then the
// native window, each window step awaited in order. Two operations may overlap; each reads the flags when
// it starts. Every wait is followed by a check that the controller and the screen are still there. The
// delegate's success answers are not used. UI thread only.
class ViewModeController : public QObject {
    Q_OBJECT

public:
    // The controller, the screen's state and the delegate must outlive this controller.
    ViewModeController(PlayerController &controller, HomeScreenState &home, DesktopPipWindowDelegate &pipWindow,
                       std::shared_ptr<NativeFullscreen> fullscreen, QObject *parent = nullptr);
    ~ViewModeController() override;

    QCoro::Task<> toggleFullscreen();
    QCoro::Task<> toggleDesktopPip();
    QCoro::Task<> restoreFromMiniOrPip();
    QCoro::Task<> closeMiniOrPip();
    // The controller's flag off, then the native window back to normal; native failures are ignored.
    QCoro::Task<> leaveFullscreen();
    // Hands the delegate's remembered bounds to the preferences without waiting for the write.
    void syncSavedPipWindowBounds();

    // The window half of the stage's picture-in-picture chrome.
    void startWindowDrag();
    void startWindowResize(int edge);
    void resizePipWindowByDelta(int edge, QPointF delta);
    void endWindowResize();
    QCoro::Task<> stepPipWindowSize(bool larger);
    bool canMakePipSmaller() const;
    bool canMakePipLarger() const;

    // Lets `task` run on; a failure is logged with `what`.
    void start(QCoro::Task<> task, const QString &what);

signals:
    // The stage's step buttons may have changed: it should read them again.
    void stageRebuildRequested();

private:
    QCoro::Task<> _setNativeFullscreen(bool on);
    // Records an interaction, then gives the window back and writes its bounds when picture-in-picture is
    // on; false when the screen went meanwhile.
    QCoro::Task<bool> _recordAndLeavePipWindow();
    void _recordInteraction();

    PlayerController &m_controller;
    HomeScreenState &m_home;
    DesktopPipWindowDelegate &m_pipWindow;
    std::shared_ptr<NativeFullscreen> m_fullscreen;
};

} // namespace nimbral
