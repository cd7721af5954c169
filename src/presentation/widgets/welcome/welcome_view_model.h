#pragma once

#include "presentation/posted_recompute.h"
#include "presentation/widgets/top_bar/upper_band_actions.h"
#include "presentation/widgets/welcome/welcome_state.h"

#include <QObject>
#include <QtQmlIntegration>

namespace nimbral {

class L10nBridge;
class PlayerController;

// The welcome workspace of a clean installation, of a remembered source while it restores or when its files
// could not be read, recomputed once per event-loop turn after the controller's notifications and at a
// language change. Its buttons do nothing while restoring, as the view shows them disabled. UI thread only.
class WelcomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell builds the welcome workspace's view model.")
    Q_PROPERTY(nimbral::WelcomeState state READ state NOTIFY stateChanged)

public:
    // All three must outlive the view model.
    WelcomeViewModel(PlayerController &controller, L10nBridge &l10n, const UpperBandOpeners &openers,
                     QObject *parent = nullptr);

    const WelcomeState &state() const { return m_state; }
    void recompute();
    bool isRecomputePending() const { return m_schedule.isPending(); }

    Q_INVOKABLE void addXtream();
    Q_INVOKABLE void addM3u();
    Q_INVOKABLE void openAccountDevice();
    Q_INVOKABLE void reloadCompanion();
    // The restore again when the remembered library could not be read, else the failed import.
    Q_INVOKABLE void retry();

signals:
    void stateChanged();

private:
    PlayerController &m_controller;
    L10nBridge &m_l10n;
    const UpperBandOpeners &m_openers;
    WelcomeState m_state;
    PostedRecompute m_schedule{*this, [this] { recompute(); }};
};

} // namespace nimbral
