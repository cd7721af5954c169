#pragma once

#include "presentation/widgets/guide/guide_details_state.h"

#include <QObject>
#include <QtQmlIntegration>

namespace nimbral {

class GuideViewModel;
class L10nBridge;
class PlayerController;

// The guide's details panel, following the guide's recomputes. UI thread only.
class GuideDetailsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the guide details' view model.")
    Q_PROPERTY(nimbral::GuideDetailsState state READ state NOTIFY stateChanged)

public:
    // All three must outlive the view model.
    GuideDetailsViewModel(PlayerController &controller, GuideViewModel &guide, L10nBridge &l10n,
                          QObject *parent = nullptr);

    const GuideDetailsState &state() const { return m_state; }

    // Plays the guide channel, or returns to it when it already plays.
    Q_INVOKABLE void watch();
    // Shows the programme airing now instead of the chosen one.
    Q_INVOKABLE void showAiringNow();

    void recompute();

signals:
    void stateChanged();

private:
    PlayerController &m_controller;
    GuideViewModel &m_guide;
    L10nBridge &m_l10n;
    GuideDetailsState m_state;
};

} // namespace nimbral
