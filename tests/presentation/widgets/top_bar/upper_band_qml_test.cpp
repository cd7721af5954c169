/*
 * Loads the top bar, its sources menu, the dialogs it opens and the welcome card as real QML, and
 * works them with mouse, wheel and keys. UpperBandQmlTest builds the view models over a test
 * controller; one derived fixture adds an application window with a dialog host, the other a
 * narrower bar whose middle strip scrolls. Tests write the controller's fields, let the view
 * models recompute, then look items up by objectName and check visibility, position and focus.
 * Since recomputes, popups and dialogs finish later than the call that starts them, such checks
 * wait with spinUntil.
 */
#include "presentation/dialogs/dialog_router.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/widgets/top_bar/top_bar_view_model.h"
#include "presentation/widgets/welcome/welcome_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qml/item_on_screen.h"
#include "support/qml/lit_entries.h"
#include "support/qml/window_activation.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QQmlComponent>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

using testing::spinUntil;

class UpperBandQmlTest : public testing::NimbralQmlFixture {
protected:
    // The view models exist before any QML is loaded, as the loaded items take them as required
    // properties. The openers are still unset here; tests and derived fixtures fill the same
    // object afterwards.
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        controller = &rig.build();
        topBar = std::make_unique<TopBarViewModel>(*controller, home, services().l10n(), openers);
        welcome = std::make_unique<WelcomeViewModel>(*controller, services().l10n(), openers);
    }
    // The QML was given plain pointers to the view models, so the base fixture is torn down before
    // they are deleted.
    void TearDown() override {
        NimbralQmlFixture::TearDown();
        welcome.reset();
        topBar.reset();
    }

    // Puts the bar in a focus scope that registers itself with the home state as the stage. The
    // text field below the bar gives the focus somewhere else to be, so tests can see it move or
    // stay. Mirroring is inherited from the root, which turns the whole bar around for Arabic.
    // Both required properties have to be passed in, or the root cannot be created.
    QQuickItem *loadBar(QSize size = QSize(1500, 400)) {
        return load(R"(
import QtQuick
import Nimbral
FocusScope {
    id: stage
    required property TopBarViewModel barModel
    required property HomeScreenState homeState
    objectName: "stage"
    focus: true
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    TopBar { width: parent.width; viewModel: stage.barModel }
    TextInput { objectName: "field"; y: 200; width: 100; height: 20 }
    Component.onCompleted: homeState.registerStageScope(stage)
})",
                    size, {{"barModel", QVariant::fromValue(topBar.get())}, {"homeState", QVariant::fromValue(&home)}});
    }

    // Repeater delegates and popup contents are visual children only, which findChild does not reach.
    static QQuickItem *named(QQuickItem *from, const QString &name) {
        // Searches depth first and returns the first match even when it is hidden; shown() checks
        // visibility on top. Null comes back for a null start or an unknown name.
        if (!from) return nullptr;
        if (from->objectName() == name) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = named(child, name)) return found;
        return nullptr;
    }
    QQuickItem *find(const QString &name) { return named(view().contentItem(), name); }
    bool shown(const QString &name) {
        // A missing item counts as not shown. isVisible() also takes the item's parents into
        // account.
        QQuickItem *found = find(name);
        return found && found->isVisible();
    }

    // Writing the controller's fields directly notifies nobody, so the change is announced by
    // hand. The view models recompute later, hence the wait for both, and one more frame lets the
    // new values reach the layout.
    void settle() {
        emit controller->changed();
        ASSERT_TRUE(spinUntil([&] { return !topBar->isRecomputePending() && !welcome->isRecomputePending(); }));
        ASSERT_TRUE(waitForFrame());
    }
    // Record and active id have to name the same source, so that there is an active record and not
    // just an id.
    void loadPlaylistWithSource() {
        controller->m_playlist = testing::DocumentBuilder().channel("c1", "News").movie("m1", "Drama").build();
        controller->m_isHomeOpen = false;
        controller->m_savedSourceRecords = {testing::savedRecord("src_1")};
        controller->m_activeSourceId = QStringLiteral("src_1");
        settle();
    }
    // Maps the centre through the scene, so it also hits controls in a scrolled strip or a popup.
    // The target must already be laid out.
    void click(QQuickItem *target) {
        ASSERT_TRUE(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view(), Qt::LeftButton, {}, centre.toPoint());
    }

    testing::ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    HomeScreenState home;
    UpperBandOpeners openers;
    std::unique_ptr<TopBarViewModel> topBar;
    std::unique_ptr<WelcomeViewModel> welcome;
};

TEST_F(UpperBandQmlTest, KeysOfAFreshInstallationAndOfALoadedSavedSource) {
    ASSERT_TRUE(loadBar());
    // These keys are shown both before and after a playlist is loaded; those in withSource only
    // after. The parental button belongs to neither list, because parental control stays inactive
    // throughout.
    const QStringList always{"top_bar_companion_reload_button", "top_bar_account_device_button",
                             "top_bar_language_button", "open_playback_settings_button", "nimbral_build_badge"};
    const QStringList withSource{"top_bar_home_button",         "top_bar_tab_liveTv",          "top_bar_tab_movies",
                                 "top_bar_tab_series",          "top_bar_tab_tvGuide",         "top_bar_refresh_button",
                                 "top_bar_sources_menu_button", "top_bar_global_search_button"};
    for (const QString &key : always)
        EXPECT_TRUE(shown(key)) << key.toStdString();
    for (const QString &key : withSource)
        EXPECT_FALSE(shown(key)) << key.toStdString();
    EXPECT_FALSE(shown("top_bar_parental_status_button"));

    loadPlaylistWithSource();
    for (const QString &key : always + withSource)
        EXPECT_TRUE(shown(key)) << key.toStdString();
    EXPECT_FALSE(shown("top_bar_parental_status_button"));
    EXPECT_FALSE(shown("top_bar_return_to_player_button"));
    EXPECT_FALSE(shown("top_bar_stop_playback_button"));
    EXPECT_EQ(find("top_bar_tab_liveTv")->property("count").toString(), "1");
    EXPECT_TRUE(find("top_bar_tab_liveTv")->property("selected").toBool());
}

TEST_F(UpperBandQmlTest, ATabClickFocusesTheStageThenSelects) {
    ASSERT_TRUE(loadBar());
    loadPlaylistWithSource();
    // The focus is moved to the field first; otherwise the stage might have had it before the
    // click and the check would prove nothing.
    QQuickItem *field = item("field");
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    // Keeps only the state at the first change signal. Later signals must not overwrite it, as the
    // test is about the order: focus first, selection second.
    std::optional<bool> stageFocusedAtSelection;
    QObject::connect(controller, &PlayerController::changed, topBar.get(), [&] {
        if (!stageFocusedAtSelection)
            stageFocusedAtSelection = item("stage")->hasActiveFocus() && !field->hasActiveFocus();
    });
    click(find("top_bar_tab_movies"));
    EXPECT_EQ(controller->selectedSection(), ContentSection::movies);
    EXPECT_EQ(stageFocusedAtSelection, std::optional<bool>(true));
}

TEST_F(UpperBandQmlTest, EscapeOrAClickOutsideTheMenuCloseItAndMoveTheCountTwice) {
    ASSERT_TRUE(loadBar());
    loadPlaylistWithSource();
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "escape" : "click outside");
        // Read anew in each round, so both ways of closing are measured alike: one move for
        // opening, one for closing.
        const qint64 before = home.interactionCount();
        click(find("top_bar_sources_menu_button"));
        ASSERT_TRUE(spinUntil([&] { return shown("sources_menu_manage_sources"); }));
        EXPECT_TRUE(home.isTrackedDialogOpen());
        EXPECT_TRUE(shown("sources_menu_select:src_1"));
        // The point at 40, 300 lies inside the 1500 by 400 window but outside the menu.
        if (byEscape)
            QTest::keyClick(&view(), Qt::Key_Escape);
        else
            QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(40, 300));
        // The popup reports its close later than the key or click, so the flag is awaited before
        // the count is read.
        ASSERT_TRUE(spinUntil([&] { return !home.isTrackedDialogOpen(); }));
        EXPECT_EQ(home.interactionCount(), before + 2);
        EXPECT_FALSE(topBar->sourcesMenu()->isOpen());
    }
}

// Opened with the pointer or with Space on its button, the menu lights the active source and takes the keys: the
// arrows walk every entry that can be chosen, past the dividers and down to the last action, Enter does what a
// click does, Escape closes, and the focus is back on the button each time keys were used. The window is shorter
// than the menu, which scrolls to keep the lit entry in view.
TEST_F(UpperBandQmlTest, TheSourcesMenuAnswersTheKeysHoweverItOpened) {
    int directStreams = 0;
    openers.openDirectStream = [&] { ++directStreams; };
    ASSERT_TRUE(loadBar());
    controller->m_playlist = testing::DocumentBuilder().channel("c1", "News").build();
    controller->m_isHomeOpen = false;
    // The second source is the active one, so the row lit at opening has another source above it
    // for the Up key to reach.
    controller->m_savedSourceRecords = {testing::savedRecord("src_1"), testing::savedRecord("src_2")};
    controller->m_activeSourceId = QStringLiteral("src_2");
    settle();
    QQuickItem *button = find("top_bar_sources_menu_button");
    ASSERT_TRUE(button);
    const auto lit = [&] { return testing::litEntries(view().contentItem()); };
    // Opening with Space needs the focus on the button already, so the calls with false come only
    // after a close that has put it there. The wait covers both the view model and the last row of
    // the popup.
    const auto open = [&](bool byPointer) {
        if (byPointer)
            click(button);
        else
            QTest::keyClick(&view(), Qt::Key_Space);
        return spinUntil([&] { return topBar->sourcesMenu()->isOpen() && shown("sources_menu_direct_stream"); });
    };
    // The last entry stands for the whole popup: once it is no longer shown the menu is closed,
    // and only then are the dialog flag and the focus read.
    const auto closedWithFocusOnButton = [&] {
        return spinUntil([&] { return !shown("sources_menu_direct_stream"); }) && !home.isTrackedDialogOpen() &&
               view().activeFocusItem() == button;
    };

    // Makes sure that the first opening starts from a button without focus, the case where only
    // the pointer has been used.
    ASSERT_FALSE(button->hasActiveFocus());
    ASSERT_TRUE(open(true));
    EXPECT_EQ(lit(), QStringList{"sources_menu_select:src_2"});
    QTest::keyClick(&view(), Qt::Key_Up);
    EXPECT_EQ(lit(), QStringList{"sources_menu_select:src_1"});
    QTest::keyClick(&view(), Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return controller->activeSourceId() == std::optional<QString>("src_1"); }));
    EXPECT_TRUE(closedWithFocusOnButton());
    // Brings the new active source into the view models, so that the next opening lights src_1.
    settle();

    ASSERT_TRUE(open(false));
    EXPECT_EQ(lit(), QStringList{"sources_menu_select:src_1"});
    QStringList walked;
    // Nine entries follow src_1, so 14 presses go five past the end. The light has to stay on the
    // last entry: repeated names are dropped below, while a jump back to the top would add names
    // to the walk.
    for (int i = 0; i < 14; ++i) {
        QTest::keyClick(&view(), Qt::Key_Down);
        const QStringList now = lit();
        // One entry is lit at a time. The size is asserted because front() needs an element.
        ASSERT_EQ(now.size(), 1);
        if (walked.isEmpty() || walked.back() != now.front()) walked << now.front();
        // Once laid out: the popup is fitted into the window at the next polish.
        EXPECT_TRUE(spinUntil([&] { return testing::isWhollyShown(find(now.front())); })) << now.front().toStdString();
    }
    EXPECT_EQ(walked,
              (QStringList{"sources_menu_select:src_2", "sources_menu_rename_active", "sources_menu_refresh_active",
                           "sources_menu_edit_active", "sources_menu_remove_active", "sources_menu_manage_sources",
                           "sources_menu_add_xtream", "sources_menu_add_m3u", "sources_menu_direct_stream"}));
    // The Enter key of the number pad, which Qt reports as a different key from the Return used
    // above.
    QTest::keyClick(&view(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(closedWithFocusOnButton());
    EXPECT_EQ(directStreams, 1);
    EXPECT_TRUE(button->property("visualFocus").toBool()) << "a keyboard user sees where the focus went";

    // Escape after moving the light must choose nothing: the direct stream count stays at 1 and
    // src_1 stays active.
    ASSERT_TRUE(open(false));
    QTest::keyClick(&view(), Qt::Key_Down);
    QTest::keyClick(&view(), Qt::Key_Escape);
    EXPECT_TRUE(closedWithFocusOnButton());
    EXPECT_EQ(directStreams, 1);
    EXPECT_EQ(controller->activeSourceId(), std::optional<QString>("src_1"));

    // Used with the pointer alone, the menu leaves the focus where it was.
    QQuickItem *field = item("field");
    field->forceActiveFocus();
    ASSERT_TRUE(open(true));
    // The rows have to be laid out before the click computes the position of one of them.
    ASSERT_TRUE(waitForFrame());
    click(find("sources_menu_select:src_2"));
    EXPECT_TRUE(spinUntil([&] { return controller->activeSourceId() == std::optional<QString>("src_2"); }));
    EXPECT_TRUE(spinUntil([&] { return !shown("sources_menu_direct_stream"); }));
    EXPECT_EQ(view().activeFocusItem(), field);
}

// The top bar over the dialog host, with the home screen's own openers: its buttons and its menu open real dialogs.
class UpperBandDialogsQmlTest : public UpperBandQmlTest {
protected:
    // The dialogs need the controller, which exists only after the base SetUp. A skip raised in
    // there ends only that function, so it is checked here before going on. The top bar already
    // holds the openers object, and filling its fields now is enough.
    void SetUp() override {
        UpperBandQmlTest::SetUp();
        if (IsSkipped()) return;
        dialogs.emplace(*controller, home, router, services().l10n(), *rig.timers);
        openers.openImport = [this] { dialogs->openImportDialog(); };
        openers.openSettings = [this] { dialogs->openPlaybackSettingsDialog(); };
        openers.openGlobalSearch = [this] { dialogs->openGlobalSearchDialog(); };
    }
    // Open dialogs are closed first, while the window that shows them still exists. The window
    // goes before the view models its QML points to, and the dialogs object that the openers call
    // goes last.
    void TearDown() override {
        while (router.isAnyOpen())
            router.closeTop();
        window.reset();
        UpperBandQmlTest::TearDown();
        dialogs.reset();
    }
    // An application window as the player's own: a closed popup hands the focus back to the window's content, to
    // the item that had it within it.
    bool loadBarWithDialogs() {
        // Uses the engine of the fixture's view rather than a new one, so this window shares its
        // imports and settings. The document is given inline; the URL only tells the engine where
        // it would be located.
        QQmlComponent component(view().engine());
        component.setData(R"(
import QtQuick
import QtQuick.Controls
import Nimbral
ApplicationWindow {
    id: window
    required property TopBarViewModel barModel
    required property DialogRouter router
    width: 1500
    height: 900
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    TopBar { width: parent.width; viewModel: window.barModel }
    DialogHost { router: window.router }
})",
                          QUrl(QStringLiteral("qrc:/fixture/BarWindow.qml")));
        // Reports the component's own error text, since a missing window alone would not tell what
        // is wrong in the QML.
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return false;
        }
        // The cast gives null when creation fails or the root is no window; the next line turns
        // that into a failure. From here on the test owns the window.
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{"barModel", QVariant::fromValue(topBar.get())}, {"router", QVariant::fromValue(&router)}})));
        if (!window) return false;
        window->show();
        // Key events and active focus need an active window, so showing it is not enough.
        return testing::activateWindow(window.get());
    }

    // A closed dialog lingers until its deferred deletion: any one shown of that name counts.
    static QQuickItem *shownNamed(QQuickItem *from, const QString &name) {
        // Unlike named(), a hidden match does not end the search; its children and the items after
        // it are still visited. The start item must not be null.
        if (from->objectName() == name && from->isVisible()) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = shownNamed(child, name)) return found;
        return nullptr;
    }

    // Declared before the dialogs and the window, which both use it, so it is destroyed after
    // them.
    DialogRouter router{home};
    std::optional<HomeScreenDialogs> dialogs;
    std::unique_ptr<QQuickWindow> window;
};

// A dialog opened by a focused button, or by an entry of its menu, and closed from the keyboard leaves the focus on
// that button with its ring shown; closed with the pointer, it shows no ring.
TEST_F(UpperBandDialogsQmlTest, ADialogClosedFromTheKeyboardShowsTheRingWhereTheFocusWent) {
    controller->m_playlist = testing::DocumentBuilder().channel("c1", "News").build();
    controller->m_isHomeOpen = false;
    controller->m_savedSourceRecords = {testing::savedRecord("src_1")};
    controller->m_activeSourceId = QStringLiteral("src_1");
    // Announced by hand instead of through settle(), as the bar gets a window of its own, which is
    // created only afterwards.
    emit controller->changed();
    ASSERT_TRUE(spinUntil([&] { return !topBar->isRecomputePending(); }));
    ASSERT_TRUE(loadBarWithDialogs());
    // A case presses Space on the button and, if an entry is given, chooses that entry. shownKey
    // names an item that proves the dialog is up. Without a closeKey the dialog is closed with
    // Escape; byPointer marks the case that must end without a ring.
    const struct {
        const char *name;
        const char *button;
        const char *entry; // the menu's entry that opens the dialog, if a menu opens it
        const char *shownKey;
        const char *closeKey;
        bool byPointer;
    } cases[] = {
        {"Add M3U playlist from the sources menu", "top_bar_sources_menu_button", "sources_menu_add_m3u",
         "m3u_close_button", nullptr, false},
        {"settings", "open_playback_settings_button", nullptr, "close_settings_dialog_button", nullptr, false},
        {"search", "top_bar_global_search_button", nullptr, "global_search_input", nullptr, false},
        {"settings closed with the pointer", "open_playback_settings_button", nullptr, "close_settings_dialog_button",
         "close_settings_dialog_button", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QQuickItem *button = named(window->contentItem(), QLatin1String(c.button));
        ASSERT_TRUE(button);
        // Focus given with the Tab reason counts as keyboard focus in Qt Quick Controls and sets
        // visualFocus; without a reason the ring would not be there to start with.
        button->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->property("visualFocus").toBool());
        QTest::keyClick(window.get(), Qt::Key_Space);
        if (c.entry) {
            ASSERT_TRUE(spinUntil([&] { return shownNamed(window->contentItem(), QLatin1String(c.entry)); }));
            // Presses Down until the wanted entry is lit. From src_1 the M3U entry is seven steps
            // away, so 12 is only a limit that keeps a missing entry from looping forever; the
            // assertion after it reports that case.
            for (int i = 0; i < 12 && testing::litEntries(window->contentItem()) != QStringList{c.entry}; ++i)
                QTest::keyClick(window.get(), Qt::Key_Down);
            ASSERT_EQ(testing::litEntries(window->contentItem()), QStringList{c.entry});
            QTest::keyClick(window.get(), Qt::Key_Return);
        }
        ASSERT_TRUE(spinUntil(
            [&] { return router.isAnyOpen() && shownNamed(window->contentItem(), QLatin1String(c.shownKey)); }));
        // The focus has to leave the button, or finding it there after the close would prove
        // nothing.
        ASSERT_NE(window->activeFocusItem(), button);
        if (c.closeKey) {
            // Looked up with shownNamed, since an earlier case used the same dialog and its closed
            // copy may still exist.
            QQuickItem *close = shownNamed(window->contentItem(), QLatin1String(c.closeKey));
            ASSERT_TRUE(close);
            QTest::mouseClick(window.get(), Qt::LeftButton, {},
                              close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        } else
            QTest::keyClick(window.get(), Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return !router.isAnyOpen(); }));
        // The router reports the close before the focus has travelled back, so this is a separate
        // and longer wait. On failure the message names the item that holds the focus instead.
        ASSERT_TRUE(spinUntil([&] { return window->activeFocusItem() == button; }, std::chrono::seconds(3)))
            << (window->activeFocusItem() ? window->activeFocusItem()->metaObject()->className() : "none") << " "
            << (window->activeFocusItem() ? window->activeFocusItem()->objectName().toStdString() : "");
        // Both settings cases end on the same button; only the way of closing decides whether the
        // ring is shown.
        EXPECT_EQ(button->property("visualFocus").toBool(), !c.byPointer);
    }
}

TEST_F(UpperBandQmlTest, WelcomeCardKeepsItsWidthAndShowsTheRestoringPanel) {
    ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nWelcome { required property WelcomeViewModel model; "
                     "viewModel: model }",
                     QSize(1500, 900), {{"model", QVariant::fromValue(welcome.get())}}));
    QQuickItem *card = find("welcome_card");
    ASSERT_TRUE(card);
    // In a window 1500 wide the card keeps a fixed width of 620 and is centred, so its middle lies
    // at 750.
    EXPECT_EQ(card->width(), 620);
    EXPECT_NEAR(card->x() + card->width() / 2, 750, 1);
    EXPECT_TRUE(shown("welcome_account_device_button"));
    EXPECT_TRUE(shown("welcome_reload_companion_button"));
    EXPECT_FALSE(shown("restoring_saved_library_panel"));
    EXPECT_TRUE(find("welcome_add_xtream_button")->isEnabled());

    // While a source is being restored, the panel appears and the four actions stay visible in the
    // tree but take no input.
    controller->m_isRestoringSource = true;
    settle();
    EXPECT_TRUE(shown("restoring_saved_library_panel"));
    for (const char *key : {"welcome_add_xtream_button", "welcome_add_m3u_button", "welcome_account_device_button",
                            "welcome_reload_companion_button"})
        EXPECT_FALSE(find(key)->isEnabled()) << key;

    // Below its fixed width the card follows the window and leaves 48 for the margins: 500 gives
    // 452. The binding is evaluated at once, so no frame is awaited.
    view().rootObject()->setWidth(500);
    EXPECT_EQ(card->width(), 500 - 48);
}

// The scrolling strip at the default window width with the now-playing chip shown, where it overflows.
class TopBarStripQmlTest : public UpperBandQmlTest {
protected:
    // Openers that do nothing, so that a click on the status chip or the account button has
    // something to call without opening anything.
    void SetUp() override {
        UpperBandQmlTest::SetUp();
        openers.openRenamePlaylist = [](const SavedSourceRecord &) {};
        openers.openAccountDevice = [] {};
    }

    // Every control of the strip, in order from its start.
    inline static const QStringList kControls{"top_bar_home_button",
                                              "top_bar_tab_liveTv",
                                              "top_bar_tab_movies",
                                              "top_bar_tab_series",
                                              "top_bar_tab_tvGuide",
                                              "top_bar_source_status_chip",
                                              "top_bar_companion_reload_button",
                                              "top_bar_account_device_button"};

    // Builds a fresh bar in the given language and leaves it at its start. It has to run before
    // the helpers below, which read the strip and the direction it sets. Calling it again in the
    // same test replaces the bar, so items found earlier must not be used afterwards.
    void showWhilePlaying(QLocale::Language language) {
        rtl = language == QLocale::Arabic;
        services().l10n().setLocale(QLocale(language));
        // The now-playing chip is hidden on live TV, and without it the strip would have more
        // room. Movies is also the section that later checks expect to find unchanged.
        controller->m_selectedSection = ContentSection::movies;
        controller->m_currentSnapshot =
            testing::snapshotOf(testing::liveChannel("news1", "News One"), PlaybackStatus::playing);
        // The view model outlives each bar: the new one is built over this round's values.
        topBar->recompute();
        ASSERT_TRUE(loadBar(QSize(1280, 400)));
        loadPlaylistWithSource();
        ASSERT_TRUE(shown("top_bar_now_playing_chip"));
        strip = find("top_bar_middle_strip");
        ASSERT_TRUE(strip);
        // Demands more than 200 px of hidden content, so the tests have a real distance to scroll.
        ASSERT_GT(strip->property("contentWidth").toReal(), strip->width() + 200) << "the strip overflows";
        ASSERT_TRUE(spinUntil([&] { return wholeAndClear("top_bar_home_button"); })) << "opens at its start";
    }

    // Gives the control's rectangle in the coordinates of the viewport, with the scrolling
    // included. Visible x values run from 0 to the strip's width in either language; a negative
    // left edge means the control is cut or hidden on the left.
    QRectF inStrip(QQuickItem *control) const {
        return control->mapRectToItem(strip, QRectF(0, 0, control->width(), control->height()));
    }
    // A control can be visible to Qt and still have no opacity; here that counts as not drawn.
    static bool drawn(const QQuickItem *control) { return control && control->isVisible() && control->opacity() > 0; }
    // Inside the viewport and clear of the fades that are shown.
    bool wholeAndClear(const QString &name) {
        QQuickItem *control = find(name);
        if (!drawn(control)) return false;
        // Starts with the whole viewport and takes off each fade that is drawn. The side is judged
        // by where the fade lies and not by its name, because start and end change sides in
        // Arabic. With both fades of 28 px on a strip 800 wide, the clear range is 28 to 772.
        double from = 0, to = strip->width();
        for (const char *fadeName : {"top_bar_strip_fade_start", "top_bar_strip_fade_end"}) {
            QQuickItem *fade = find(fadeName);
            if (!drawn(fade)) continue;
            const QRectF f = inStrip(fade);
            if (f.center().x() < strip->width() / 2)
                from = std::max(from, f.right());
            else
                to = std::min(to, f.left());
        }
        const QRectF r = inStrip(control);
        // Half a pixel of tolerance absorbs fractional positions.
        return r.left() >= from - 0.5 && r.right() <= to + 0.5;
    }
    // Controls the viewport reaches but that are not drawn: the gaps.
    QStringList gaps() {
        QStringList found;
        for (const QString &name : kControls) {
            QQuickItem *control = find(name);
            const QRectF r = inStrip(control);
            // A control that only touches an edge, by half a pixel or less, does not count as
            // reached.
            if (r.right() > 0.5 && r.left() < strip->width() - 0.5 && !drawn(control)) found << name;
        }
        return found;
    }
    // How much of the control lies inside the strip, counted from the strip's end edge inwards.
    double shownFromEnd(const QString &name) {
        // In English, with a strip 800 wide, a control whose left edge is at 760 gives 40. One
        // starting at 803 gives -3, which means it lies 3 px past the end. The value grows as the
        // strip scrolls towards its end and can exceed the width once the control has left at the
        // start. In Arabic the end is at x = 0, so the right edge alone gives the same measure.
        const QRectF r = inStrip(find(name));
        return rtl ? r.right() : strip->width() - r.left();
    }
    // The offset is 0 at the start and grows towards the end in both languages.
    double stripOffset() { return strip->property("offset").toReal(); }
    // An angle of 120 is one notch of an ordinary wheel; touchpads fill the pixel delta instead. A
    // negative vertical value rolls down. sendEvent delivers the event before it returns, so
    // callers can read the new offset right away.
    void wheel(QPoint angleDelta, QPoint pixelDelta = {}) {
        const QPointF at = strip->mapToScene(QPointF(strip->width() / 2, strip->height() / 2));
        QWheelEvent event(at, view().mapToGlobal(at), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view(), &event);
    }
    // Moves the strip by exactly `step` towards its end, as a touchpad does.
    void scrollTowardsEnd(double step) { wheel({}, QPoint(0, -qRound(step))); }
    // Takes x in the strip's own coordinates. Values below 0 or above the width are allowed and
    // hit the space beside the strip.
    void clickInStrip(double x) {
        QTest::mouseClick(&view(), Qt::LeftButton, {}, strip->mapToScene(QPointF(x, strip->height() / 2)).toPoint());
    }

    bool rtl = false;
    // Belongs to the bar loaded last and is looked up again for each language.
    QQuickItem *strip = nullptr;
};

TEST_F(TopBarStripQmlTest, OpensAtHomeAndDrawsEveryControlTheViewportReaches) {
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(language == QLocale::Arabic ? "Arabic" : "English");
        showWhilePlaying(language);
        EXPECT_TRUE(wholeAndClear("top_bar_tab_liveTv"));
        // Home lies to the right of Live TV exactly when the interface is mirrored.
        EXPECT_EQ(find("top_bar_home_button")->mapToScene({}).x() > find("top_bar_tab_liveTv")->mapToScene({}).x(),
                  rtl);
        EXPECT_EQ(gaps(), QStringList());
        EXPECT_FALSE(wholeAndClear("top_bar_account_device_button")) << "the last control lies past the end";
        EXPECT_TRUE(shown("top_bar_strip_fade_end"));
        // At offset 0 nothing continues before the start, so only the end has a fade.
        EXPECT_FALSE(shown("top_bar_strip_fade_start"));
        const QRectF endFade = inStrip(find("top_bar_strip_fade_end"));
        EXPECT_NEAR(rtl ? endFade.left() : endFade.right(), rtl ? 0 : strip->width(), 0.5) << "at the end edge";
    }
}

// An ordinary mouse has only a vertical wheel: rolled down over the strip it moves it towards the end (to the
// left in Arabic), rolled up back to Home, and every control passes whole through the clear middle.
TEST_F(TopBarStripQmlTest, AVerticalWheelReachesEveryControlAndComesBack) {
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(language == QLocale::Arabic ? "Arabic" : "English");
        showWhilePlaying(language);
        // Collects names over all steps: no single offset shows every control, but each has to be
        // whole and clear at some step.
        QSet<QString> reached;
        const double homeX = find("top_bar_home_button")->mapToScene({}).x();
        for (int step = 0; step < 40; ++step) {
            for (const QString &name : kControls)
                if (wholeAndClear(name)) reached.insert(name);
            EXPECT_EQ(gaps(), QStringList()) << "after " << step + 1 << " steps";
            // The walk ends when a notch no longer changes the offset, which is the end of the
            // strip. The 40 steps are only an upper limit.
            const double before = stripOffset();
            wheel(QPoint(0, -120));
            if (step == 0) {
                // Only the first notch is measured, because a later one may be cut short by the
                // end. Home moves against the scrolling: 120 px to the left in English, to the
                // right in Arabic.
                const double movedBy = find("top_bar_home_button")->mapToScene({}).x() - homeX;
                EXPECT_NEAR(movedBy, rtl ? 120 : -120, 0.5) << "towards the end, which lies left in Arabic";
            }
            if (stripOffset() == before) break;
        }
        EXPECT_EQ(reached, QSet<QString>(kControls.begin(), kControls.end()));
        EXPECT_TRUE(wholeAndClear("top_bar_account_device_button")) << "the end is reached";
        EXPECT_FALSE(shown("top_bar_strip_fade_end"));

        // Rolls back until the offset is 0, again with a limit in case it never gets there.
        for (int step = 0; step < 40 && stripOffset() > 0; ++step)
            wheel(QPoint(0, 120));
        EXPECT_TRUE(wholeAndClear("top_bar_home_button"));
        EXPECT_EQ(controller->selectedSection(), ContentSection::movies) << "a wheel selects nothing";
    }
}

// Selected from the controller or by a click on a tab the end edge cuts, the tab moves whole into the
// strip's clear middle.
TEST_F(TopBarStripQmlTest, TheSelectedTabComesWholeAndClearOfTheFades) {
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(language == QLocale::Arabic ? "Arabic" : "English");
        showWhilePlaying(language);
        // The order jumps from the far end back and forth, so tabs have to be revealed from both
        // sides.
        for (const ContentSection section :
             {ContentSection::tvGuide, ContentSection::movies, ContentSection::series, ContentSection::liveTv}) {
            controller->m_selectedSection = section;
            settle();
            // The tab's objectName ends in the section's name from the table, for example
            // top_bar_tab_tvGuide.
            const QString tab = QStringLiteral("top_bar_tab_") + kContentSectionTable.name(section);
            EXPECT_TRUE(spinUntil([&] { return wholeAndClear(tab); })) << tab.toStdString();
            EXPECT_EQ(gaps(), QStringList());
        }

        // Goes back to movies, so that the click on the guide below is a real change of section.
        controller->m_selectedSection = ContentSection::movies;
        settle();
        ASSERT_TRUE(spinUntil([&] { return wholeAndClear("top_bar_tab_movies"); }));
        // The guide tab shows its first 40 px at the end edge, 12 of them clear of the fade.
        scrollTowardsEnd(40 - shownFromEnd("top_bar_tab_tvGuide"));
        // The scroll distance is the wanted 40 minus what shows now: from 10 the strip moves 30
        // towards the end, from 90 it moves 50 back. Distances are rounded to whole pixels, hence
        // the tolerance of 1.
        ASSERT_NEAR(shownFromEnd("top_bar_tab_tvGuide"), 40, 1);
        ASSERT_FALSE(wholeAndClear("top_bar_tab_tvGuide"));
        // 34 px in from the end edge lies between the fade, which covers 28, and the start of the
        // tab at 40, so the click lands on the part of the tab that is clear.
        const double shownStart = rtl ? 34 : strip->width() - 34;
        clickInStrip(shownStart);
        EXPECT_EQ(controller->selectedSection(), ContentSection::tvGuide);
        settle();
        EXPECT_TRUE(spinUntil([&] { return wholeAndClear("top_bar_tab_tvGuide"); }));
    }
}

// Walked with Tab and back with Shift+Tab, each control of the strip comes whole and clear of the fades as it
// takes the keyboard's focus, the companion actions past the end edge included.
TEST_F(TopBarStripQmlTest, EachControlTheKeysReachComesWholeIntoView) {
    // Only these have to be reached. The ends of the strip and controls near them matter most; any
    // other control that takes the focus is still checked for being whole.
    const QStringList mustReach{"top_bar_home_button", "top_bar_tab_tvGuide", "top_bar_companion_reload_button",
                                "top_bar_account_device_button"};
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(language == QLocale::Arabic ? "Arabic" : "English");
        showWhilePlaying(language);
        // The control of the strip that holds the keyboard's focus, or nothing.
        const auto focusedControl = [&]() -> QString {
            // The focus may sit on an item inside a control, so the parents are climbed until a
            // known name turns up.
            for (QQuickItem *item = view().activeFocusItem(); item; item = item->parentItem())
                if (kControls.contains(item->objectName())) return item->objectName();
            return {};
        };
        // Given with the Tab reason, so that it counts as focus from the keyboard from the first
        // control on.
        find("top_bar_home_button")->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_EQ(focusedControl(), QStringLiteral("top_bar_home_button"));
        // The walk back starts where the walk forward ended, so the order of the two matters.
        for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
            SCOPED_TRACE(modifier == Qt::ShiftModifier ? "Shift+Tab" : "Tab");
            // Begins with the control that already has the focus, which also makes back() valid in
            // the loop.
            QStringList reached{focusedControl()};
            for (int press = 0; press < 12; ++press) {
                QTest::keyClick(&view(), Qt::Key_Tab, modifier);
                const QString name = focusedControl();
                // No name means that the focus has left the strip, which ends the walk. Twelve
                // presses are more than the eight controls need.
                if (name.isEmpty()) break;
                // Several stops within one control are recorded once.
                if (name != reached.back()) reached << name;
                EXPECT_TRUE(spinUntil([&] { return wholeAndClear(name); })) << name.toStdString();
                EXPECT_EQ(gaps(), QStringList());
            }
            for (const QString &name : mustReach)
                EXPECT_TRUE(reached.contains(name)) << name.toStdString() << " in " << reached.join(u' ').toStdString();
            // Back into the strip from where the walk left it.
            QTest::keyClick(&view(), Qt::Key_Tab, modifier == Qt::ShiftModifier ? Qt::NoModifier : Qt::ShiftModifier);
            // One press in the other direction brings the focus back to the last control reached,
            // from where the next walk begins.
            ASSERT_EQ(focusedControl(), reached.back());
        }
    }
}

// Controls the strip does not draw take no click: those its edges would once leave out, and those beyond its
// edges, clicked in the gap between the strip and its neighbours.
TEST_F(TopBarStripQmlTest, AControlThatIsNotDrawnTakesNoClick) {
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(language == QLocale::Arabic ? "Arabic" : "English");
        showWhilePlaying(language);
        // One spy for each control in the order of kControls, so that an index into the spies also
        // names the control.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const QString &name : kControls) {
            QQuickItem *control = find(name);
            // The button controls report clicked(); a control without that signal is watched
            // through renameRequested() instead.
            const bool button = control->metaObject()->indexOfSignal("clicked()") >= 0;
            spies.push_back(
                std::make_unique<QSignalSpy>(control, button ? SIGNAL(clicked()) : SIGNAL(renameRequested())));
        }
        auto reacted = [&] {
            QStringList names;
            for (size_t i = 0; i < spies.size(); ++i)
                if (!spies[i]->isEmpty()) names << kControls[int(i)];
            return names;
        };
        auto clickEveryUndrawnControlInTheStrip = [&] {
            for (const QString &name : kControls) {
                QQuickItem *control = find(name);
                // Clips the control to the viewport and clicks the middle of what remains. Slivers
                // of 1 px or less are left out, as rounding could put the click on a neighbour.
                const QRectF shown = inStrip(control) & QRectF(0, 0, strip->width(), strip->height());
                if (!drawn(control) && shown.width() > 1) clickInStrip(shown.center().x());
            }
        };
        // Clicks before each notch, so the starting position is covered as well as those after it.
        for (int step = 0; step < 12; ++step) {
            clickEveryUndrawnControlInTheStrip();
            wheel(QPoint(0, -120));
        }
        EXPECT_EQ(reacted(), QStringList()) << "in the strip";

        // The cloud reload button lies just past the end edge, then Live TV just before the start edge.
        scrollTowardsEnd(-3 - shownFromEnd("top_bar_companion_reload_button"));
        // The button now starts 3 px past the end edge. The click 6 px past that edge would
        // therefore fall 3 px inside the button if it still took input there.
        ASSERT_NEAR(shownFromEnd("top_bar_companion_reload_button"), -3, 1);
        clickInStrip(rtl ? -6 : strip->width() + 6);
        const double liveWidth = find("top_bar_tab_liveTv")->width();
        // The same at the other side: the tab has left at the start by its whole width and 3 px
        // more, so its nearer edge lies 3 px outside and the click at 6 px would fall inside it.
        // In English that puts its right edge at -3 and the click at -6.
        scrollTowardsEnd(strip->width() + liveWidth + 3 - shownFromEnd("top_bar_tab_liveTv"));
        ASSERT_NEAR(shownFromEnd("top_bar_tab_liveTv"), strip->width() + liveWidth + 3, 1);
        clickInStrip(rtl ? strip->width() + 6 : -6);

        EXPECT_EQ(reacted(), QStringList()) << "beside the strip";
        // Besides the silent spies, the section must still be movies, since a click that reached
        // the Live TV tab would have selected it.
        EXPECT_EQ(controller->selectedSection(), ContentSection::movies);
    }
}

} // namespace
} // namespace nimbral
