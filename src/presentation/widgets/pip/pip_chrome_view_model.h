#pragma once

#include "presentation/widgets/pip/pip_chrome_state.h"

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

// The stage callbacks the chrome's controls and handles leave through.
struct PipChromeActions {
    std::function<void()> togglePlayPause;
    std::function<void()> retry;
    std::function<void()> toggleMute;
    std::function<void(double)> setVolume;
    std::function<void()> restoreFromMiniOrPip;
    std::function<void()> closeMiniOrPip;
    std::function<void()> startWindowDrag;
    std::function<void(int)> startWindowResize;
    std::function<void(int, double, double)> resizePipWindowByDelta;
    std::function<void()> endWindowResize;
    std::function<void(bool)> stepPipWindowSize;
};

// The picture-in-picture chrome's state for QML; the stage view model recomputes it and hands it in. A
// control that is hidden or disabled does nothing.
class PipChromeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The stage view model owns its picture-in-picture chrome.")
    Q_PROPERTY(nimbral::PipChromeState state READ state NOTIFY stateChanged)

public:
    explicit PipChromeViewModel(PipChromeActions actions, QObject *parent = nullptr);

    const PipChromeState &state() const { return m_state; }
    // Announces only a different value.
    void setState(PipChromeState state);

    // The eight resize handles of a window of this size, as maps of x, y, width, height, code, key and
    // cursor (a Qt::CursorShape).
    Q_INVOKABLE QVariantList resizeHandles(double width, double height) const;

    Q_INVOKABLE void playPause();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void returnToApp();
    Q_INVOKABLE void close();
    Q_INVOKABLE void stepSmaller();
    Q_INVOKABLE void stepLarger();
    Q_INVOKABLE void startWindowDrag();
    Q_INVOKABLE void startWindowResize(int edge);
    Q_INVOKABLE void resizeByDelta(int edge, double dx, double dy);
    Q_INVOKABLE void endWindowResize();

signals:
    void stateChanged();

private:
    template <typename Callback, typename... Args> void _call(const Callback &callback, Args... args) {
        if (callback) callback(args...);
    }

    PipChromeActions m_actions;
    PipChromeState m_state;
};

} // namespace nimbral
