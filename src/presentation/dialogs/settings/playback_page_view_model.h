#pragma once

#include "presentation/dialogs/settings/playback_page_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQmlIntegration>

namespace nimbral {

class SettingsWindowViewModel;

// The Playback page: the three switches, volume and mute, the parental card and the saved PiP position.
// It keeps no values of its own; every change goes to the controller, whose notification brings it back.
// UI thread only.
class PlaybackPageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window owns its pages.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QVariantMap state READ stateMap NOTIFY stateChanged)

public:
    // The window is the parent and outlives the page.
    explicit PlaybackPageViewModel(SettingsWindowViewModel &window);

    QVariantMap texts() const { return m_texts; }
    QVariantMap stateMap() const;
    const PlaybackPageState &state() const { return m_state; }

    Q_INVOKABLE void setHardwareDecoding(bool enabled);
    Q_INVOKABLE void setAutoPlayNextEpisode(bool enabled);
    Q_INVOKABLE void setAutoRetry(bool enabled);
    Q_INVOKABLE void toggleMute();
    // Each step of a drag.
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setParentalControl(bool enabled);
    Q_INVOKABLE void setBlockAdultCategories(bool block);
    Q_INVOKABLE void lockSession();
    Q_INVOKABLE void unlockSession();
    Q_INVOKABLE void changePin();
    Q_INVOKABLE void resetPipPosition();

    QCoro::Task<> handleToggleParentalControls(bool enabled);
    // `lockedAtBuild`: the session as the page last showed it.
    QCoro::Task<> handleBlockAdultCategories(bool block, bool lockedAtBuild);
    QCoro::Task<> unlockParentalSessionInSettings();
    QCoro::Task<> changeParentalPin();

    void recompute();
    void rebuildTexts();

signals:
    void textsChanged();
    void stateChanged();

private:
    QCoro::Task<> _showPinDialog(int mode);
    QCoro::Task<> _toggleMute();
    QCoro::Task<> _setVolume(double volume);
    QCoro::Task<> _resetPip();

    SettingsWindowViewModel &m_window;
    QVariantMap m_texts;
    PlaybackPageState m_state;
    bool m_computed = false;
};

} // namespace nimbral
