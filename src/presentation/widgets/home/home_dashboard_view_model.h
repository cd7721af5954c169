#pragma once

#include "domain/models/content_section.h"
#include "domain/models/saved_source_record.h"
#include "presentation/posted_recompute.h"
#include "presentation/widgets/home/continue_watching_model.h"
#include "presentation/widgets/home/home_cards_state.h"
#include "presentation/widgets/home/home_dashboard_layout.h"
#include "presentation/widgets/home/home_header_state.h"
#include "presentation/widgets/home/home_notice_state.h"
#include "presentation/widgets/home/now_playing_banner_view_model.h"
#include "presentation/widgets/home/source_switcher_model.h"

#include <QObject>
#include <QtQmlIntegration>
#include <functional>

namespace nimbral {

class L10nBridge;
class PlayerController;

// What the dashboard's controls do beyond the controller operations it calls itself. retryRefresh may be
// empty: the dashboard then never offers a refresh.
struct HomeDashboardActions {
    std::function<void(ContentSection)> openSection;
    std::function<void()> returnToPlayer;
    std::function<void()> stop;
    std::function<void()> togglePlayPause;
    std::function<void()> retryRefresh;
    std::function<void()> manageSources;
    std::function<void()> openSettings;
    std::function<void()> addXtreamAccount;
    std::function<void()> importPlaylist;
    std::function<void(SavedSourceRecord)> renamePlaylist;
    std::function<void()> openLanguagePicker;
    std::function<void()> openGlobalSearch;
    std::function<void()> reloadCloudPlaylists;
    std::function<void()> openAccountDevice;
};

// The home dashboard: header with the active source and the global controls, the notice, the navigation
// cards, the continue-watching shelf and the subscription card, all shown only with a playlist. It
// recomputes once per event-loop turn after a controller change (not while hidden, always on a language
// change); the now-playing banner follows playback snapshots on its own. Switching sources and dismissing
// the notice call the controller; everything else leaves through the actions. UI thread only.
class HomeDashboardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the dashboard's view model.")
    Q_PROPERTY(bool hasPlaylist READ hasPlaylist NOTIFY hasPlaylistChanged)
    Q_PROPERTY(nimbral::HomeDashboardLayout layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(nimbral::HomeHeaderState header READ header NOTIFY headerChanged)
    Q_PROPERTY(nimbral::HomeNoticeState notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(nimbral::HomeCardsState cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(nimbral::HomeSubscriptionState subscription READ subscription NOTIFY subscriptionChanged)
    Q_PROPERTY(nimbral::SourceSwitcherModel *switcher READ switcher CONSTANT)
    Q_PROPERTY(nimbral::ContinueWatchingModel *shelf READ shelf CONSTANT)
    Q_PROPERTY(nimbral::NowPlayingBannerViewModel *banner READ banner CONSTANT)
    Q_PROPERTY(bool paneActive READ paneActive WRITE setPaneActive NOTIFY paneActiveChanged)

public:
    // The controller and the language bridge must outlive the view model.
    HomeDashboardViewModel(PlayerController &controller, L10nBridge &l10n, HomeDashboardActions actions,
                           QObject *parent = nullptr);

    bool hasPlaylist() const { return m_hasPlaylist; }
    const HomeDashboardLayout &layout() const { return m_layout; }
    const HomeHeaderState &header() const { return m_header; }
    const HomeNoticeState &notice() const { return m_notice; }
    const HomeCardsState &cards() const { return m_cards; }
    const HomeSubscriptionState &subscription() const { return m_subscription; }
    SourceSwitcherModel *switcher() { return &m_switcher; }
    ContinueWatchingModel *shelf() { return &m_shelf; }
    NowPlayingBannerViewModel *banner() { return &m_banner; }
    bool paneActive() const { return m_schedule.isActive(); }
    void setPaneActive(bool active);

    // The width the pane is given.
    Q_INVOKABLE void setWidth(double width);

    Q_INVOKABLE void reloadCloudPlaylists();
    Q_INVOKABLE void openAccountDevice();
    Q_INVOKABLE void openGlobalSearch();
    Q_INVOKABLE void openTvGuide();
    // Only while the refresh control is enabled.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void manageSources();
    Q_INVOKABLE void openLanguagePicker();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void renamePlaylist();
    // A switcher menu value ("select:<id>", "cloud_reload", "manage", ...); anything else does nothing.
    Q_INVOKABLE void chooseSwitcherEntry(const QString &value);
    Q_INVOKABLE void retryRefresh();
    Q_INVOKABLE void dismissNotice();
    Q_INVOKABLE void openLiveTv();
    Q_INVOKABLE void openMovies();
    Q_INVOKABLE void openSeries();
    Q_INVOKABLE void openAccountDetails();

    void recompute();
    bool isRecomputePending() const { return m_schedule.isPending(); }

signals:
    void hasPlaylistChanged();
    void layoutChanged();
    void headerChanged();
    void noticeChanged();
    void cardsChanged();
    void subscriptionChanged();
    void paneActiveChanged();

private:
    HomeDashboardInputs _gatherInputs() const;
    void _openSection(ContentSection section);
    static void _call(const std::function<void()> &action);

    PlayerController &m_controller;
    L10nBridge &m_l10n;
    HomeDashboardActions m_actions;
    bool m_hasPlaylist = false;
    double m_width = 0;
    HomeDashboardLayout m_layout = HomeDashboardLayout::forWidth(0);
    HomeHeaderState m_header;
    HomeNoticeState m_notice;
    HomeCardsState m_cards;
    HomeSubscriptionState m_subscription;
    std::optional<SavedSourceRecord> m_activeRecord;
    SourceSwitcherModel m_switcher;
    ContinueWatchingModel m_shelf;
    NowPlayingBannerViewModel m_banner;
    PostedRecompute m_schedule{*this, [this] { recompute(); }};
};

} // namespace nimbral
