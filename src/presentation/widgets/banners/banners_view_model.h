#pragma once

#include "presentation/posted_recompute.h"
#include "presentation/widgets/banners/banners_state.h"

#include <QObject>
#include <QtQmlIntegration>

namespace nimbral {

class L10nBridge;
class PlayerController;

// The loading, import error, refresh error, unsaved changes and partial sections banners, recomputed once per
// event-loop turn after the controller's notifications and at a language change. UI thread only.
class BannersViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell builds the banners' view model.")
    Q_PROPERTY(nimbral::BannersState state READ state NOTIFY stateChanged)

public:
    // Both must outlive the view model.
    BannersViewModel(PlayerController &controller, L10nBridge &l10n, QObject *parent = nullptr);

    const BannersState &state() const { return m_state; }
    void recompute();
    bool isRecomputePending() const { return m_schedule.isPending(); }

    Q_INVOKABLE void cancelLoad();
    Q_INVOKABLE void retryImport();
    Q_INVOKABLE void retryRefresh();
    // Clears the import error and the background refresh error together.
    Q_INVOKABLE void dismissError();
    Q_INVOKABLE void dismissSaveFailure();

signals:
    void stateChanged();

private:
    PlayerController &m_controller;
    L10nBridge &m_l10n;
    BannersState m_state;
    PostedRecompute m_schedule{*this, [this] { recompute(); }};
};

} // namespace nimbral
