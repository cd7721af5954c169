#pragma once

#include "presentation/widgets/stage/stage_status_state.h"

#include <QObject>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

// The controls of the status layers and the banner, each leaving through one stage callback.
struct StageStatusActions {
    std::function<void()> stop;
    std::function<void(bool)> setAutoRetryEnabled;
    std::function<void()> retry;
    std::function<void()> cancelPendingRetry;
    std::function<void()> nextChannel;
    std::function<void()> backToLibrary;
    std::function<void()> toggleFullscreen;
};

// The status layers' state for QML; the stage view model recomputes it and hands it in.
class StageStatusViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The stage view model owns its status.")
    Q_PROPERTY(nimbral::StageStatusState state READ state NOTIFY stateChanged)

public:
    explicit StageStatusViewModel(StageStatusActions actions, QObject *parent = nullptr);

    const StageStatusState &state() const { return m_state; }
    // Announces only a different state.
    void setState(StageStatusState state);

    Q_INVOKABLE void cancelOpening();
    Q_INVOKABLE void setAutoRetryEnabled(bool enabled);
    Q_INVOKABLE void retryNow();
    // Only while a retry countdown runs.
    Q_INVOKABLE void cancelAutoRetry();
    // Only when channels can be switched.
    Q_INVOKABLE void nextChannel();
    // Only in the dedicated playback view.
    Q_INVOKABLE void backToLibrary();
    Q_INVOKABLE void dismiss();
    // Only in fullscreen.
    Q_INVOKABLE void exitFullscreen();

signals:
    void stateChanged();

private:
    StageStatusActions m_actions;
    StageStatusState m_state;
};

} // namespace nimbral
