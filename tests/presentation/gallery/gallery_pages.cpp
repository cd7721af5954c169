/*
 * Holds the table of gallery pages and the builders for those without a fixture file of their own.
 * A page is a name, a window size and a function that returns the values its scene reads; the
 * function runs only when the page is opened, so listing a page costs nothing. Builders set up a
 * controller on fakes, bring it into the wanted state and only then create view models over it.
 * Some rigs are static and stay for the whole process, while the workspace rig belongs to the page
 * owner. The artwork cache is shared by all callers.
 */
#include "gallery_pages.h"

#include "gallery_advanced_fixture.h"
#include "gallery_catalog_fixtures.h"
#include "gallery_details_fixture.h"
#include "gallery_details_pages_fixture.h"
#include "gallery_guide_fixture.h"
#include "gallery_home_fixture.h"
#include "gallery_import_fixtures.h"
#include "gallery_live_fixtures.h"
#include "gallery_platform_fixtures.h"
#include "gallery_settings_fixtures.h"
#include "gallery_source_dialogs_fixture.h"
#include "gallery_stage_fixture.h"
#include "gallery_trailer_fixture.h"
#include "gallery_transport_fixture.h"
#include "gallery_upper_band_fixture.h"

#include "l10n/app_localizations.h"
#include "presentation/dialogs/account/account_device_view_model.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/language/language_picker_view_model.h"
#include "presentation/dialogs/search/global_search_view_model.h"
#include "presentation/dialogs/search/search_test_workers.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/workspace_view_model.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/theme/theme_enums.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/pip/pip_chrome_view_model.h"
#include "support/controller/companion_fixtures.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QVariantList>

namespace nimbral {
namespace {

// Makes one row for each value from HeadlineLarge to TooltipLabel, so a new role between them
// appears by itself, while one placed outside that range does not. The values should stay
// consecutive, since valueToKey finds no name for a gap.
QVariantList textRoleSamples(const AppLocalizations &l10n) {
    const QMetaEnum roles = QMetaEnum::fromType<TextRole>();
    const QString samples[] = {l10n.languagePickerTitle(), l10n.homeContinueWatching(), l10n.navLiveTv(),
                               l10n.homeIptvSubscriptionSubtitle(), l10n.channelSearchHint()};
    QVariantList rows;
    int sample = 0;
    for (int i = static_cast<int>(TextRole::HeadlineLarge); i <= static_cast<int>(TextRole::TooltipLabel); ++i) {
        // The five samples repeat in turn: the first role takes sample 0, the fifth sample 4 and
        // the sixth sample 0 again.
        rows.append(QVariantMap{{"role", i},
                                {"name", QString::fromLatin1(roles.valueToKey(i))},
                                {"sample", samples[sample++ % std::size(samples)]}});
    }
    return rows;
}

// The labels come from the localizations and change with the page's language; the pairing address
// is a fixed string, so its code looks the same in every language.
QVariantMap themePage(const AppLocalizations &l10n, QObject &) {
    return {
        {"primaryAction", l10n.actionClose()},
        {"secondaryAction", l10n.homeManageSources()},
        {"quietAction", l10n.actionCancel()},
        {"switchLabel", l10n.categoryFavorites()},
        {"searchText", l10n.navMovies()},
        {"searchPlaceholder", l10n.channelSearchHint()},
        {"clearSearch", l10n.channelClearSearchTooltip()},
        {"tooltip", l10n.favoriteAddTooltip()},
        {"textRoles", textRoleSamples(l10n)},
        {"scrollLines", QVariantList{l10n.navHome(), l10n.navLiveTv(), l10n.navMovies(), l10n.navSeries(),
                                     l10n.navTvGuide(), l10n.navSources(), l10n.homeSettingsButton()}},
        {"pairingAddress", QStringLiteral("https://pair.nimbral.example/companion/link?device=ab12cd34ef56ab78"
                                          "&code=7F3K9QX2")},
    };
}

// The home screen over a controller on fakes, arranged before the workspace first lays out.
class WorkspaceFixture : public QObject {
public:
    WorkspaceFixture(QObject &owner, const std::function<void(testing::PlayerControllerPeer &)> &arrange)
        : QObject(&owner) {
        // The controller exists only after build(), and the arrangement has to be finished before
        // the workspace is constructed over it; swapping the last two steps would let the
        // workspace start from an untouched controller.
        testing::PlayerControllerPeer &controller = rig.build();
        arrange(controller);
        workspace.emplace(controller, home, *L10nBridge::provided());
    }

    // Hands out addresses of members, so the values are valid only while the fixture lives, which
    // is until the page owner is destroyed.
    QVariantMap values() {
        return {{"homeState", QVariant::fromValue(&home)},
                {"workspace", QVariant::fromValue(&*workspace)},
                {"dialogRouter", QVariant::fromValue(&router)}};
    }

    // Declaration order matters. The router is initialised with home and so must follow it, and
    // the workspace comes last so that it is destroyed first, ahead of the controller and the
    // screen state it was built over. It is optional because it cannot be built until the
    // constructor body has the controller.
    testing::ControllerRig rig;
    HomeScreenState home;
    DialogRouter router{home};
    std::optional<WorkspaceViewModel> workspace;
};

// Gives four groups of five channels, twenty in all. Ids join the lower-case group and an index,
// from news0 to kids4, which keeps them distinct.
void loadLivePlaylist(testing::PlayerControllerPeer &controller) {
    testing::DocumentBuilder document;
    for (const char *group : {"News", "Sports", "Movies", "Kids"})
        for (int i = 0; i < 5; ++i)
            document.channel(QString::fromLatin1(group).toLower() + QString::number(i), QString::fromLatin1(group));
    controller._applyLoadedPlaylist(document.build(), false, false, false);
}

// Wraps an arrangement into a page function. The returned function keeps its own copy of the
// arrangement, and each call creates a new fixture that the page owner deletes, so pages using the
// same arrangement share no state.
std::function<QVariantMap(const AppLocalizations &, QObject &)>
workspacePage(std::function<void(testing::PlayerControllerPeer &)> arrange) {
    return [arrange](const AppLocalizations &, QObject &owner) {
        return (new WorkspaceFixture(owner, arrange))->values();
    };
}

// Titles mix English and Arabic so that either query of globalSearchPage finds channels and
// movies: "sport" occurs in four channel names, the Arabic query in two.
PlaylistDocumentPtr searchCatalogue() {
    testing::DocumentBuilder builder;
    builder.title(QStringLiteral("Home IPTV"));
    const QStringList channels = {u"Sports One HD"_qs,  u"World Sports"_qs, u"Sky News"_qs,         u"Arena Sport 2"_qs,
                                  u"قناة الرياضة 1"_qs, u"Cartoon Club"_qs, u"الجزيرة الرياضية"_qs, u"Nature TV"_qs,
                                  u"Sport Klub"_qs,     u"Music Hits"_qs,   u"BBC One"_qs,          u"Kids Zone"_qs};
    // The group follows the position and not the name: "Sports One HD" at 0 lands in General,
    // "Cartoon Club" at 5 in Sports. A match can therefore come from the name, the group or both,
    // and moving a channel in the list changes its group.
    for (int n = 0; n < channels.size(); ++n)
        builder.channel(u"c"_qs + QString::number(n), n % 2 ? u"Sports"_qs : u"General"_qs, channels[n]);
    // The four movies cover the combinations of the two optional values: m0 has a rating and a
    // year, m1 only a rating, m2 only a year and m3 neither.
    builder.movie(u"m0"_qs, u"Action"_qs, u"Sport Legends"_qs, u"7.4"_qs, u"2021"_qs)
        .movie(u"m1"_qs, u"Drama"_qs, u"The Last Match"_qs, u"8.1"_qs)
        .movie(u"m2"_qs, u"Documentary"_qs, u"رحلة رياضية"_qs, std::nullopt, u"2019"_qs)
        .movie(u"m3"_qs, u"Comedy"_qs, u"Weekend Sports Club"_qs)
        .series(u"s0"_qs, u"Drama"_qs, u"Sports Night"_qs)
        .series(u"s1"_qs, u"Kids"_qs, u"Cartoon Sports"_qs)
        .series(u"s2"_qs, u"Drama"_qs, u"أبطال الملاعب"_qs);
    return builder.build();
}

// Two dialogs over one controller: the browse lists of an empty query, and the results of a query.
QVariantMap globalSearchPage(const AppLocalizations &l10n, QObject &) {
    const QString language = l10n.localeName();
    // Runs once per process, on the first call, and sets the platform locales before build()
    // creates the controller. The lambda is called on the spot, so capturing the local language by
    // reference is fine.
    static testing::ControllerRig *const rig = [&language] {
        auto *built = new testing::ControllerRig();
        built->platformLocales.preferred = {QLocale(language)};
        built->platformLocales.current = QLocale(language);
        return built;
    }();
    testing::PlayerControllerPeer &controller = rig->build();
    testing::runTask(controller.setUiLanguage(language));
    controller.applyPlaylistDocument(searchCatalogue(), false);
    // Each call opens a separate dialog model over the same controller. The application object is
    // the parent, so the models outlive the page owner.
    const auto dialog = [&controller] {
        auto *model = new GlobalSearchViewModel(controller, *rig->timers, {}, testing::runJobInline,
                                                sequentialChunkRunner(), QCoreApplication::instance());
        model->open();
        return model;
    };
    GlobalSearchViewModel *browse = dialog();
    GlobalSearchViewModel *query = dialog();
    // The query has to suit the catalogue: the Arabic one is a stem contained in longer words of
    // the titles, and "sport" is part of both "Sport Klub" and "World Sports".
    query->setQuery(language == u"ar" ? u"رياض"_qs : u"sport"_qs);
    return {{"browse", QVariant::fromValue(browse)}, {"query", QVariant::fromValue(query)}};
}

// The language picker over a controller in the page's language, the third language under the pointer.
QVariantMap languagePickerPage(const AppLocalizations &l10n, QObject &owner) {
    // The rig stays for the whole process while the picker belongs to the page owner, so the
    // controller is still there when the picker is destroyed.
    static testing::ControllerRig *const rig = new testing::ControllerRig();
    testing::PlayerControllerPeer &controller = rig->build();
    testing::runTask(controller.setUiLanguage(l10n.localeName()));
    auto *picker = new LanguagePickerViewModel(controller, *L10nBridge::provided(), {}, &owner);
    // Options are counted from zero. The hover is reported directly, so the highlight does not
    // depend on where the real pointer is.
    picker->optionHovered(2, true);
    return {{"picker", QVariant::fromValue(picker)}};
}

// The picture-in-picture chrome of a live channel at its smallest step, with the volume at 60.
QVariantMap pipChromePage(const AppLocalizations &l10n, QObject &owner) {
    // Only the channel name is chosen by hand for the language; the other texts come from the
    // localizations passed to computePipChrome.
    const bool arabic = l10n.localeName() == u"ar";
    const PlaybackSnapshot live =
        testing::snapshotOf(testing::liveChannel(u"c1"_qs, arabic ? u"قناة الرياضة 1"_qs : u"Sports One HD"_qs),
                            PlaybackStatus::playing, {.volume = 60});
    auto *chrome = new PipChromeViewModel({}, &owner);
    // The state is computed once from a hand-built snapshot, so this page needs no controller and
    // nothing updates it afterwards.
    chrome->setState(computePipChrome({live, false, true}, l10n));
    return {{"chrome", QVariant::fromValue(chrome)}};
}

// The account and device dialog of a linked device with a fixed pairing session, after the code was copied.
QVariantMap accountDevicePage(const AppLocalizations &l10n, QObject &owner) {
    static testing::ControllerRig *const rig = new testing::ControllerRig();
    testing::PlayerControllerPeer &controller = rig->build();
    testing::runTask(controller.setUiLanguage(l10n.localeName()));
    // The portal's reply is queued before the view model exists, so it is ready for any bootstrap
    // request made from then on.
    rig->companionPortal->bootstraps.push(testing::bootstrapReply());
    // Starts from a copy of the controller's present fields, so those not set below keep their
    // values; the changed copy then replaces the whole state.
    CompanionDeviceState::Fields state = controller.companionState().fields();
    state.deviceId = testing::kCompanionDeviceId;
    state.isLinkedToAccount = true;
    state.ownerEmailMasked = QStringLiteral("a***@example.test");
    state.lastSyncMessage = QStringLiteral("Cloud playlists are up to date.");
    controller.m_companionState = CompanionDeviceState(state);
    // Fixed codes and a fixed expiry, written straight into the controller, keep the page's
    // content the same on each run, where a session from the pairing flow would vary.
    controller.m_pairingSession = CompanionPairingSession(
        {.sessionId = QStringLiteral("gallery"),
         .intent = QStringLiteral("playlists"),
         .pairingCode = QStringLiteral("731-442"),
         .matchingConfirmationCode = QStringLiteral("7F3K9QX2"),
         .qrTargetUrl = QStringLiteral("https://portal.example.test/pair/7F3K9QX2?device=ZIV-AAAA-BBBB-CCCC"),
         .expiresAt = Instant::fromMillis(1'760'000'600'000, false)});
    // The link opener is a coroutine that finishes at once with false, so the page never launches
    // a browser.
    auto *account = new AccountDeviceViewModel(
        controller, QStringLiteral("playlists"), nullptr, [](QUrl) -> QCoro::Task<bool> { co_return false; }, {},
        &owner);
    // Comes last because it needs the pairing session set above and the view model that shows the
    // copied state.
    account->copyPairingCode();
    return {{"account", QVariant::fromValue(account)}};
}

} // namespace

// The table is built on the first call and then stays unchanged, so references and pointers into
// it remain valid. Names are lookup keys and must be unique, since findGalleryPage stops at the
// first match. One builder may appear under several names with different sizes, such as
// upperBandLoadedPage at 1280 and 1600 wide, to show how a layout adapts.
const std::vector<GalleryPage> &galleryPages() {
    static const std::vector<GalleryPage> pages = {
        {QStringLiteral("theme"), QSize(1280, 720), themePage},
        {QStringLiteral("video_stage"), QSize(1280, 800), videoStagePage},
        {QStringLiteral("global_search"), QSize(1560, 760), globalSearchPage},
        {QStringLiteral("workspace_welcome"), QSize(1280, 800), workspacePage([](auto &) {})},
        {QStringLiteral("workspace_live"), QSize(1280, 800), workspacePage(loadLivePlaylist)},
        {QStringLiteral("workspace_compact"), QSize(900, 800), workspacePage(loadLivePlaylist)},
        {QStringLiteral("workspace_theater"), QSize(1280, 800), workspacePage([](auto &controller) {
             // The playlist is loaded before the mode is switched, and both happen before the
             // workspace is created, so it starts out in theater mode.
             loadLivePlaylist(controller);
             controller.toggleTheaterMode();
         })},
        {QStringLiteral("workspace_direct_stream"), QSize(1280, 800), workspacePage([](auto &controller) {
             // No playlist is loaded here: the controller only has a playing channel, which is the
             // case of a stream opened by its address.
             controller.m_currentSnapshot =
                 testing::snapshotOf(testing::liveChannel(QStringLiteral("direct")), PlaybackStatus::playing);
         })},
        {QStringLiteral("transport"), QSize(1280, 800), transportPage},
        {QStringLiteral("live_panes"), QSize(1280, 800), livePanesPage},
        {QStringLiteral("artwork"), QSize(1100, 640), artworkPage},
        {QStringLiteral("home_dashboard"), QSize(1780, 1480), homeDashboardPage},
        {QStringLiteral("upper_band_fresh"), QSize(1280, 720), upperBandFreshPage},
        {QStringLiteral("upper_band_restoring"), QSize(1280, 720), upperBandRestoringPage},
        {QStringLiteral("upper_band_importing"), QSize(1280, 760), upperBandImportingPage},
        {QStringLiteral("upper_band_banners"), QSize(1440, 720), upperBandBannersPage},
        {QStringLiteral("upper_band_unreadable"), QSize(1280, 800), upperBandUnreadablePage},
        {QStringLiteral("upper_band_unreadable_playing"), QSize(1280, 800), upperBandUnreadablePlayingPage},
        {QStringLiteral("upper_band_loaded"), QSize(1280, 800), upperBandLoadedPage},
        {QStringLiteral("upper_band_loaded_wide"), QSize(1600, 800), upperBandLoadedPage},
        {QStringLiteral("upper_band_playing"), QSize(1280, 800), upperBandPlayingPage},
        {QStringLiteral("pip_chrome"), QSize(480, 270), pipChromePage},
        {QStringLiteral("import_dialogs"), QSize(2080, 1000), importDialogsPage},
        {QStringLiteral("catalog_grid"), QSize(1700, 900), catalogGridPage},
        {QStringLiteral("catalog_states"), QSize(1500, 900), catalogStatesPage},
        {QStringLiteral("tv_guide"), QSize(1280, 800), tvGuidePage},
        {QStringLiteral("language_picker"), QSize(560, 680), languagePickerPage},
        {QStringLiteral("details_heroes"), QSize(1100, 1000), detailsHeroesPage},
        {QStringLiteral("details_cast"), QSize(1400, 480), detailsCastPage},
        {QStringLiteral("details_movie_pages"), QSize(1880, 1000), detailsMoviePagesPage},
        {QStringLiteral("details_series_pages"), QSize(1880, 1400), detailsSeriesPagesPage},
        {QStringLiteral("details_episode_rows"), QSize(1048, 1100), detailsEpisodeRowsPage},
        {QStringLiteral("settings_sources"), QSize(1280, 800), settingsSourcesPage},
        {QStringLiteral("settings_playback"), QSize(1280, 900), settingsPlaybackPage},
        {QStringLiteral("settings_audio_subtitles"), QSize(1280, 1000), settingsAudioPage},
        {QStringLiteral("settings_appearance"), QSize(1280, 1000), settingsAppearancePage},
        {QStringLiteral("settings_appearance_lower"), QSize(1280, 1000), settingsAppearancePage},
        {QStringLiteral("settings_about"), QSize(1280, 1000), settingsAboutPage},
        {QStringLiteral("settings_about_lower"), QSize(1280, 1000), settingsAboutPage},
        {QStringLiteral("parental_pin_setup"), QSize(560, 480), parentalPinSetupPage},
        {QStringLiteral("trailer_dialogs"), QSize(1248, 836), trailerDialogsPage},
        {QStringLiteral("source_dialogs"), QSize(1390, 700), sourceDialogsPage},
        {QStringLiteral("account_device"), QSize(840, 780), accountDevicePage},
        {QStringLiteral("settings_advanced"), QSize(1280, 900), settingsAdvancedPage},
        {QStringLiteral("settings_licenses"), QSize(1000, 800), settingsLicensesPage},
    };
    return pages;
}

// Every caller shares this one cache, so pictures seeded by one page are there for the others, and
// it keeps its entries until the process ends.
std::shared_ptr<ArtworkCache> galleryArtworkCache() {
    static const std::shared_ptr<ArtworkCache> cache = std::make_shared<ArtworkCache>();
    return cache;
}

// Compares names exactly, including case, and returns null for an unknown one, so the caller has
// to check. The pointer leads into the static table and must not be deleted.
const GalleryPage *findGalleryPage(const QString &name) {
    for (const GalleryPage &page : galleryPages())
        if (page.name == name) return &page;
    return nullptr;
}

} // namespace nimbral
