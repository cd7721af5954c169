/*
 * Builds the values that gallery pages of the home screen's upper band hand to QML. Each page
 * function passes a lambda to page(), which creates one fixture holding a controller and the view
 * models over it, and returns a map of pointers into that fixture. The lambda writes the
 * controller's state before the view models are constructed, so they start from the arranged
 * state. Nothing is copied out except one flag, so the owner object must outlive whatever binds to
 * the map.
 */
#include "gallery_upper_band_fixture.h"

#include "presentation/dialogs/dialog_router.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/screens/workspace_view_model.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/banners/banners_view_model.h"
#include "presentation/widgets/top_bar/top_bar_view_model.h"
#include "presentation/widgets/welcome/welcome_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/saved_source_fixtures.h"

#include <functional>
#include <optional>

namespace nimbral {
namespace {

class UpperBandFixture : public QObject {
public:
    UpperBandFixture(QObject &owner, const std::function<void(testing::PlayerControllerPeer &)> &arrange)
        : QObject(&owner) {
        // The controller is arranged before the view models below exist, so their constructors
        // already see the page's state.
        testing::PlayerControllerPeer &controller = rig.build();
        arrange(controller);
        // The pointer is dereferenced unchecked: a bridge must have been provided before a page is
        // built. The localizations parameter of the page functions plays no part here.
        L10nBridge &l10n = *L10nBridge::provided();
        workspace.emplace(controller, home, l10n);
        topBar.emplace(controller, home, l10n, openers);
        banners.emplace(controller, l10n);
        welcome.emplace(controller, l10n, openers);
    }

    // The map points at members of this object; `&*workspace` is the address of the view model
    // inside its optional. openSourcesMenu goes in by value, so it has to be set before this call.
    QVariantMap values() {
        return {{"homeState", QVariant::fromValue(&home)},
                {"workspace", QVariant::fromValue(&*workspace)},
                {"dialogRouter", QVariant::fromValue(&router)},
                {"topBar", QVariant::fromValue(&*topBar)},
                {"banners", QVariant::fromValue(&*banners)},
                {"welcome", QVariant::fromValue(&*welcome)},
                {"openSourcesMenu", openSourcesMenu}};
    }

    // Members are destroyed in reverse order: the view models go first, then the openers, the
    // router and the home state, and the rig with its controller last. Keep whatever a view model
    // is built from above it.
    testing::ControllerRig rig;
    HomeScreenState home;
    DialogRouter router{home};
    UpperBandOpeners openers;
    // Optional because the view models need a controller that exists only once the constructor
    // body has built and arranged it.
    std::optional<WorkspaceViewModel> workspace;
    std::optional<TopBarViewModel> topBar;
    std::optional<BannersViewModel> banners;
    std::optional<WelcomeViewModel> welcome;
    bool openSourcesMenu = false;
};

// The fixture is a QObject child of the owner, which deletes it; nobody else holds the pointer.
// The flag is set before values() because the map takes a copy of it.
QVariantMap page(QObject &owner, const std::function<void(testing::PlayerControllerPeer &)> &arrange,
                 bool openSourcesMenu = false) {
    auto *fixture = new UpperBandFixture(owner, arrange);
    fixture->openSourcesMenu = openSourcesMenu;
    return fixture->values();
}

// Puts two saved sources in the controller and makes the first the active one. It only writes the
// records; no playlist is loaded.
void rememberSource(testing::PlayerControllerPeer &controller) {
    SavedSourceRecord record = testing::savedRecord(QStringLiteral("src_family"), SavedSourceKind::xtream);
    controller.m_savedSourceRecords = {record,
                                       testing::savedRecord(QStringLiteral("src_backup"), SavedSourceKind::m3uUrl)};
    controller.m_activeSourceId = record.sourceId();
}

// Loads a library with 2059 channels, 348 movies and 57 series under the remembered source. The
// ids count from zero, so the channels run from c0 to c2058.
void loadFamilyTv(testing::PlayerControllerPeer &controller) {
    rememberSource(controller);
    testing::DocumentBuilder document;
    document.title(QStringLiteral("Family TV"));
    for (int i = 0; i < 2059; ++i)
        document.channel(QStringLiteral("c%1").arg(i), QStringLiteral("News"));
    for (int i = 0; i < 348; ++i)
        document.movie(QStringLiteral("m%1").arg(i), QStringLiteral("Drama"));
    for (int i = 0; i < 57; ++i)
        document.series(QStringLiteral("s%1").arg(i), QStringLiteral("Drama"));
    controller._applyLoadedPlaylist(document.build(), false, false, false);
    // Written after the playlist is applied, so this value stands whatever applying it did to the
    // flag.
    controller.m_isHomeOpen = false;
}

} // namespace

QVariantMap upperBandFreshPage(const AppLocalizations &, QObject &owner) {
    return page(owner, [](auto &) {});
}

// The restoring state is set by hand on top of the remembered sources; no restore is started, so
// the page stays in it while it is rendered.
QVariantMap upperBandRestoringPage(const AppLocalizations &, QObject &owner) {
    return page(owner, [](testing::PlayerControllerPeer &controller) {
        rememberSource(controller);
        controller.m_isRestoringSource = true;
    });
}

// Only the loading phase and its message are set. No source is remembered, so this is a first
// import.
QVariantMap upperBandImportingPage(const AppLocalizations &, QObject &owner) {
    return page(owner, [](testing::PlayerControllerPeer &controller) {
        controller._setPlaylistLoading(ImportPhase::processing, QStringLiteral("Connecting to Xtream server..."));
    });
}

QVariantMap upperBandBannersPage(const AppLocalizations &, QObject &owner) {
    return page(
        owner,
        [](testing::PlayerControllerPeer &controller) {
            rememberSource(controller);
            testing::DocumentBuilder document;
            document.title(QStringLiteral("Family TV"))
                .sectionError(ContentSection::movies, QStringLiteral("Movies request timed out"))
                .sectionError(ContentSection::series, QStringLiteral("Series list was empty"));
            for (int i = 0; i < 24; ++i)
                document.channel(QStringLiteral("c%1").arg(i), QStringLiteral("News"));
            controller._applyLoadedPlaylist(document.build(), false, false, false);
            controller.m_isHomeOpen = false;
            controller.m_selectedSection = ContentSection::movies;
            // The playing channel comes from a snapshot written by hand, and its id is none of the
            // loaded c0 to c23.
            controller.m_currentSnapshot =
                testing::snapshotOf(testing::liveChannel(QStringLiteral("news1")), PlaybackStatus::playing);
            controller._setPlaylistError(QStringLiteral("Import Error"),
                                         QStringLiteral("The server refused the login."));
            // The call above is given a title, so the reset has to follow it; what remains is an
            // error with a message and no title.
            controller.m_playlistErrorTitle.reset();
        },
        true);
}

// The home flag and the snapshot stay as the rig built them, unlike on the playing variant below,
// which sets both.
QVariantMap upperBandUnreadablePage(const AppLocalizations &, QObject &owner) {
    return page(owner, [](testing::PlayerControllerPeer &controller) {
        rememberSource(controller);
        controller.m_restoreFailure = UnreadableFiles{
            QStringLiteral(
                "the key file /home/viewer/.local/share/nimbral/vault.key is readable by others (mode 0644)"),
            UnreadableFiles::Remedy::restrictKeyFile, QStringLiteral("/home/viewer/.local/share/nimbral/vault.key")};
    });
}

QVariantMap upperBandUnreadablePlayingPage(const AppLocalizations &, QObject &owner) {
    return page(owner, [](testing::PlayerControllerPeer &controller) {
        rememberSource(controller);
        controller.m_isHomeOpen = false;
        controller.m_restoreFailure =
            UnreadableFiles{QStringLiteral("the saved files were sealed with another key than the key file "
                                           "/home/viewer/.local/share/nimbral/vault.key"),
                            UnreadableFiles::Remedy::sealedByAnotherKey,
                            QStringLiteral("/home/viewer/.local/share/nimbral/vault.key"), true};
        controller.m_currentSnapshot = testing::snapshotOf(
            testing::liveChannel(QStringLiteral("c7"), QStringLiteral("Nile News HD")), PlaybackStatus::playing);
    });
}

QVariantMap upperBandLoadedPage(const AppLocalizations &, QObject &owner) {
    return page(owner, [](testing::PlayerControllerPeer &controller) {
        loadFamilyTv(controller);
        // Chosen after the load, so that it is the selected section whatever the load picked.
        controller.m_selectedSection = ContentSection::liveTv;
    });
}

QVariantMap upperBandPlayingPage(const AppLocalizations &, QObject &owner) {
    return page(owner, [](testing::PlayerControllerPeer &controller) {
        loadFamilyTv(controller);
        controller.m_selectedSection = ContentSection::movies;
        // c7 is also the id of a channel in the loaded library. The snapshot alone makes it count
        // as playing; no stream is opened.
        controller.m_currentSnapshot = testing::snapshotOf(
            testing::liveChannel(QStringLiteral("c7"), QStringLiteral("Nile News HD")), PlaybackStatus::playing);
    });
}

} // namespace nimbral
