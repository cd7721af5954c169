#pragma once

#include "presentation/posted_recompute.h"
#include "presentation/widgets/top_bar/sources_menu_view_model.h"
#include "presentation/widgets/top_bar/top_bar_state.h"
#include "presentation/widgets/top_bar/upper_band_actions.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

class HomeScreenState;
class L10nBridge;
class PlayerController;

// The strip across the top of the home screen: tabs with their counts, the source status chip, the
// companion actions, the now-playing chip and the global actions, recomputed once per event-loop turn
// after the controller's notifications and at a language change. Owns the sources menu, which it hands
// the saved sources of each recompute. UI thread only.
class TopBarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell builds the top bar's view model.")
    Q_PROPERTY(nimbral::TopBarState state READ state NOTIFY stateChanged)
    Q_PROPERTY(nimbral::SourcesMenuViewModel *sourcesMenu READ sourcesMenu CONSTANT)
    Q_PROPERTY(double stripFadeWidth READ stripFadeWidth CONSTANT)

public:
    // All four must outlive the view model.
    TopBarViewModel(PlayerController &controller, HomeScreenState &home, L10nBridge &l10n,
                    const UpperBandOpeners &openers, QObject *parent = nullptr);

    const TopBarState &state() const { return m_state; }
    SourcesMenuViewModel *sourcesMenu() { return &m_sourcesMenu; }
    void recompute();
    bool isRecomputePending() const { return m_schedule.isPending(); }

    // Tabs, the home button and the "Player" link hand focus to the stage first.
    Q_INVOKABLE void selectTab(const QString &sectionName);
    Q_INVOKABLE void openHome();
    Q_INVOKABLE void returnToPlayer();
    Q_INVOKABLE void stopPlayback();
    // Only with an active saved source.
    Q_INVOKABLE void renameActiveSource();
    Q_INVOKABLE void reloadCompanion();
    Q_INVOKABLE void openAccountDevice();
    Q_INVOKABLE void openGlobalSearch();
    Q_INVOKABLE void tapParentalStatus();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openLanguagePicker();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void addXtream();
    Q_INVOKABLE void addM3u();
    Q_INVOKABLE void playDirectStream();

    // The scrolling strip, in offsets from its start (TopBarStripGeometry).
    static double stripFadeWidth();
    Q_INVOKABLE bool stripContinues(double offset, double maxOffset, bool pastEnd) const;
    // -1 when the wheel leaves the strip where it is.
    Q_INVOKABLE double stripWheelTarget(double offset, double maxOffset, double dx, double dy, bool rightToLeft) const;
    Q_INVOKABLE double stripRevealOffset(double offset, double maxOffset, double viewport, double itemStart,
                                         double itemEnd) const;

signals:
    void stateChanged();

private:
    PlayerController &m_controller;
    HomeScreenState &m_home;
    L10nBridge &m_l10n;
    const UpperBandOpeners &m_openers;
    SourcesMenuViewModel m_sourcesMenu;
    TopBarState m_state;
    PostedRecompute m_schedule{*this, [this] { recompute(); }};
};

} // namespace nimbral
