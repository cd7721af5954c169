/*
 * Runs the main window that Shell builds, with its QML scene, against a controller on fakes, and
 * in the last test against the real playback engine. SetUp makes the controller, services and QML
 * engine; createWindow() adds the shell and waits for an active window and a first frame. Tests
 * then act through the controller, keys or clicks, and spin the event loop until the scene has
 * followed. Two tests build a Shell of their own and need no window. TearDown takes the objects
 * apart in order and fails the test on any QML warning gathered on the way.
 */
#include "presentation/screens/shell.h"

#include "infrastructure/companion/scoped_environment_variable.h"
#include "infrastructure/desktop/desktop_pip_window_controller.h"
#include "infrastructure/desktop/desktop_window_host.h"
#include "infrastructure/playback/mpv_playback_engine.h"
#include "presentation/qml_services.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/controller/vod_fixtures.h"
#include "support/fake_web_view_backend.h"
#include "support/loopback_http_server.h"
#include "support/manual_timer_source.h"
#include "support/png_bytes.h"
#include "support/qml/keep_gl_drivers_loaded.h"
#include "support/qml/qml_warning_collector.h"
#include "support/qml/window_activation.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::ScopedEnvironmentVariable;

// The title expected while the test runner marker is set. Without the marker the window shows
// kNativeCaption after its first frame, which differs only in how the build number is set off.
const QString kApplicationTitle =
    QString::fromUtf8("DarezaZuruvo \xE2\x80\x94 v0.6.0-preview \xE2\x80\xA2 Build 20261028.8");
const QString kNativeCaption = QString::fromUtf8("DarezaZuruvo \xE2\x80\x94 v0.6.0-preview (Build 20261028.8)");

// Lists the item first and then its children, depth first, so two walks over an unchanged scene
// give equal lists. The QPointer entries turn null when their item is destroyed.
void collectItems(QQuickItem *item, QList<QPointer<QQuickItem>> &items) {
    items.append(item);
    for (QQuickItem *child : item->childItems())
        collectItems(child, items);
}

// List rows and loaded layers are items of the scene, not children of the window's objects.
QQuickItem *sceneItem(QQuickWindow *window, const QString &name) {
    QList<QPointer<QQuickItem>> items;
    collectItems(window->contentItem(), items);
    for (const QPointer<QQuickItem> &item : items)
        if (item && item->objectName() == name) return item;
    return nullptr;
}

// The main window as start-up builds it, over a controller on fakes.
class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt wants the graphics API chosen before the first window exists, and the style before
        // the controls library is loaded, so both are set once ahead of all tests in the suite.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        // Start-up picks the Basic style in code; programs without the controls library pick it here.
        qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    }

    // The warning collector comes first so that it also hears what the later steps cause. The
    // controller is built here and not in the constructor, because buildController() is virtual
    // and a derived fixture's version would not be reached from there. The services follow the
    // controller, whose locale they start from.
    void SetUp() override {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs a display: run under xvfb-run";
        m_warnings = std::make_unique<testing::QmlWarningCollector>();
        controller = &buildController();
        services.emplace(controller->uiLocale(), DisplayPreferences{});
        engine = std::make_unique<QQmlEngine>();
        QmlServices::prepareEngine(*engine);
    }

    void TearDown() override {
        // TearDown also runs after a skipped SetUp. A missing collector then means that nothing
        // was built and there is nothing to take apart.
        if (!m_warnings) return;
        testing::keepGlDriversLoaded();
        // The order matters: the shell uses the engine and the services, so it goes first, and the
        // services outlast the QML that refers to them.
        shell.reset();
        engine.reset();
        services.reset();
        // The layout direction belongs to the whole application, so a test that ended in Arabic
        // would otherwise leave the next one mirrored.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        // Checked only after the shell and engine are gone, so warnings raised while the scene is
        // destroyed count too.
        EXPECT_TRUE(m_warnings->warnings().isEmpty()) << "warnings while the test ran:\n"
                                                      << m_warnings->warnings().join(QLatin1Char('\n')).toStdString();
        m_warnings.reset();
    }

    virtual testing::PlayerControllerPeer &buildController() { return rig.build(); }

    QQuickWindow *createWindow() {
        // The new shell is complete before the assignment destroys the old one. A test that wants
        // a second window must reset the shell first, or two shells exist for a moment.
        shell = std::make_unique<Shell>(*controller, services->l10n(),
                                        UiServices{rig.clock, rig.timers, std::make_shared<ArtworkCache>(), nullptr,
                                                   nullptr, nullptr, std::make_shared<testing::FakeBrowserLauncher>(),
                                                   nullptr});
        QQuickWindow *window = shell->createMainWindow(*engine);
        if (!window) return nullptr;
        // Queued behind the shell's own first-frame call, so it runs after it.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [this] { ++framesSeen; }, Qt::QueuedConnection);
        if (!testing::activateWindow(window)) ADD_FAILURE() << "the window did not become active";
        // Waits for any frame counted so far, not for one of this window in particular. A test
        // that calls createWindow() again has to set framesSeen back to 0 first, or the wait ends
        // at once. A failure here or in the activation is recorded, but the window is still
        // returned.
        if (!QTest::qWaitFor([&] { return framesSeen > 0; }, nimbral::testing::kPatientWaitMs))
            ADD_FAILURE() << "the window showed no frame";
        return window;
    }

    template <typename T = QQuickItem> T *find(QQuickWindow *window, const char *name) {
        // Searches the tree of QObject parents and gives null when no object has the name. Rows
        // made by a list view need sceneItem() or a walk over the child items instead.
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    // Declared before the engine that is given it, so it is destroyed after that engine.
    SafeLogger engineLogger{std::nullopt, false};
    // Before the rig, which must not outlive it.
    std::unique_ptr<MpvPlaybackEngine> realEngine;
    ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    std::optional<QmlServices> services;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<Shell> shell;
    // Raised through a queued connection with the window as context, so it changes on the GUI
    // thread even when Qt renders on another, and a plain int is enough.
    int framesSeen = 0;

private:
    std::unique_ptr<testing::QmlWarningCollector> m_warnings;
};

// The shell over the real engine before its player is set up, as start-up leaves it until libmpv is ready.
class ShellOnEngineTest : public ShellTest {
protected:
    // Called from the base class's SetUp. The engine has to exist before the rig builds on it,
    // because the rig receives a reference and realEngine keeps the ownership.
    testing::PlayerControllerPeer &buildController() override {
        MpvPlaybackEngineSettings settings;
        settings.videoOutput = QStringLiteral("libmpv");
        settings.audioOutput = QStringLiteral("null");
        settings.timers = std::make_shared<testing::ManualTimerSource>();
        realEngine = std::make_unique<MpvPlaybackEngine>(engineLogger, settings);
        return rig.buildOn(*realEngine);
    }
};

TEST_F(ShellTest, WindowIsRegisteredTitledAndGivesTheStageTheFocus) {
    struct Case {
        bool underTestRunner;
        QString titleAfterFirstFrame;
    };
    const Case cases[] = {{false, kNativeCaption}, {true, kApplicationTitle}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.underTestRunner ? "under the test runner" : "outside the test runner");
        // Holds for one round of the loop and must be in place before the window is made, as the
        // title after the first frame depends on it.
        ScopedEnvironmentVariable marker(DesktopPipWindowController::testRunnerMarkerVariable,
                                         c.underTestRunner ? std::optional<QByteArray>("1") : std::nullopt);
        // Makes createWindow() wait for a frame of this round's window, since the first round has
        // already raised the counter.
        framesSeen = 0;
        QQuickWindow *window = createWindow();
        ASSERT_TRUE(window);
        EXPECT_EQ(DesktopWindowHost::mainWindow(), window);
        EXPECT_EQ(window->title(), c.titleAfterFirstFrame);
        EXPECT_EQ(window->size(), QSize(1280, 800));
        EXPECT_EQ(window->activeFocusItem(), find(window, "home_stage_focus"));
        shell.reset();
        // Destroying the shell must also withdraw the registration, or the host would go on
        // handing out a window that no longer exists.
        EXPECT_EQ(DesktopWindowHost::mainWindow(), nullptr);
    }
}

TEST_F(ShellTest, ALanguageChangeKeepsEveryItemAndTheStateAndMirrorsTheRoot) {
    // With the marker set the title stays kApplicationTitle, which the loop below expects after
    // each change of language.
    ScopedEnvironmentVariable marker(DesktopPipWindowController::testRunnerMarkerVariable, QByteArray("1"));
    QQuickWindow *window = createWindow();
    ASSERT_TRUE(window);
    QQuickItem *root = find(window, "app_root");
    ASSERT_TRUE(root);
    // An item anchored to the start edge shows the mirroring the root passes on.
    QQmlComponent probeComponent(engine.get());
    probeComponent.setData("import QtQuick\nItem { anchors.left: parent.left; width: 10; height: 10 }",
                           QUrl(QStringLiteral("qrc:/fixture/Probe.qml")));
    // Creation is split so that the item has its parent before its bindings run. Created in one
    // go, anchors.left would look up a parent that is still null, and the resulting warning would
    // fail the test in TearDown.
    std::unique_ptr<QQuickItem> probe(qobject_cast<QQuickItem *>(probeComponent.beginCreate(qmlContext(root))));
    ASSERT_TRUE(probe);
    probe->setParentItem(root);
    probeComponent.completeCreate();

    HomeScreenState &state = *shell->homeScreen();
    // One counted key press gives the state a value other than its starting one, so a state that
    // was rebuilt during a language change would show up as 0.
    QTest::keyClick(window, Qt::Key_A);
    ASSERT_EQ(state.interactionCount(), 1);
    QQuickItem *focused = window->activeFocusItem();
    ASSERT_TRUE(focused);
    // Taken after the probe was added, so it is part of both lists. If a language change destroyed
    // an item, its entry here would turn null and no longer match the new walk, even if a
    // replacement stood in the same place.
    QList<QPointer<QQuickItem>> before;
    collectItems(window->contentItem(), before);
    EXPECT_EQ(probe->x(), 0);

    struct Case {
        const char *code;
        bool rtl;
    };
    // Arabic comes twice, so the mirroring is checked going on, off, on again and off again, and
    // not just on the first change.
    const Case cases[] = {{"ar", true}, {"de", false}, {"ar", true}, {"en", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        testing::runTask(controller->setUiLanguage(QString::fromLatin1(c.code)));
        EXPECT_EQ(services->l10n().languageCode(), QString::fromLatin1(c.code));
        EXPECT_EQ(services->l10n().isRtl(), c.rtl);
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // Mirroring turns the left anchor into a right one. With a root 1280 wide, the probe of
        // width 10 moves from 0 to 1270.
        EXPECT_EQ(probe->x(), c.rtl ? root->width() - 10 : 0);

        QList<QPointer<QQuickItem>> after;
        collectItems(window->contentItem(), after);
        EXPECT_EQ(after, before);
        EXPECT_EQ(window->activeFocusItem(), focused);
        EXPECT_EQ(state.interactionCount(), 1);
        EXPECT_EQ(state.sidebarWidth(), 240.0);
        EXPECT_EQ(state.channelListWidth(), 350.0);
        EXPECT_EQ(window->title(), kApplicationTitle);
    }
}

TEST_F(ShellTest, ALoadedPlaylistShowsTheStageListAndSidebarAndARowClickPlaysIt) {
    QQuickWindow *window = createWindow();
    ASSERT_TRUE(window);
    controller->applyPlaylistDocument(
        testing::DocumentBuilder().channel("a", "News").channel("b", "Sport").channel("c", "Sport").build(), false);
    // List rows are delegates: items of the scene, not children of the window's objects.
    const auto visual = [&](const char *name) -> QQuickItem * {
        QList<QPointer<QQuickItem>> items;
        collectItems(window->contentItem(), items);
        for (const QPointer<QQuickItem> &item : items)
            if (item && item->objectName() == QLatin1String(name)) return item;
        return nullptr;
    };
    // The rows and the stage appear only as the event loop runs, so the test spins until both
    // exist before it touches them.
    ASSERT_TRUE(testing::spinUntil([&] { return visual("channel_row_b") && find(window, "video_stage"); }));
    EXPECT_TRUE(find(window, "category_sidebar_list"));
    EXPECT_FALSE(find(window, "category_sidebar_empty_state")->isVisible());

    QQuickItem *row = visual("channel_row_b");
    // mouseClick takes a point in the window, while the row knows only its own coordinates.
    // Mapping the middle of the row to the scene gives that point wherever the list has placed it.
    const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(testing::spinUntil([&] { return controller->currentSnapshot().activeChannel() != nullptr; }));
    EXPECT_EQ(controller->currentSnapshot().activeChannel()->id(), "b");
    // Another test's window on the shared display may hold the activation, and with it the active focus.
    ASSERT_TRUE(testing::activateWindow(window));
    EXPECT_EQ(window->activeFocusItem(), find(window, "home_stage_focus"));
}

TEST_F(ShellTest, WithAPlaylistHomeShowsTheDashboardWhoseCardsOpenTheirSections) {
    QQuickWindow *window = createWindow();
    ASSERT_TRUE(window);
    controller->applyPlaylistDocument(testing::DocumentBuilder().title("Den").channel("a", "News").build(), false);
    controller->openHome();
    ASSERT_TRUE(testing::spinUntil([&] {
        QQuickItem *card = find(window, "home_card_live_tv");
        // A card can be visible before the layout has given it a size, and its centre would then
        // be useless as a place to click.
        return card && card->isVisible() && card->width() > 0;
    }));
    EXPECT_EQ(find(window, "home_playlist_name_heading")->property("value").toString(), "Den");

    // A few more frames, so the header's wrapping has settled and the cards stand where they will be clicked.
    const int framesNow = framesSeen;
    ASSERT_TRUE(testing::spinUntil([&] {
        // A scene at rest draws nothing, so each turn asks for a frame. Without the request
        // framesSeen might never reach the target.
        window->update();
        return framesSeen >= framesNow + 3;
    }));
    QQuickItem *movies = find(window, "home_card_movies");
    const QPoint centre = movies->mapToScene(QPointF(movies->width() / 2, movies->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    // Read straight after the click without spinning, so the section, the closed dashboard and the
    // focus must all change within the handling of the click itself.
    EXPECT_EQ(controller->selectedSection(), ContentSection::movies);
    EXPECT_FALSE(controller->isHomeOpen());
    EXPECT_EQ(window->activeFocusItem(), find(window, "home_stage_focus"));
}

TEST_F(ShellTest, TheMoviesAndSeriesSectionsShowTheirPosterGrids) {
    QQuickWindow *window = createWindow();
    ASSERT_TRUE(window);
    controller->applyPlaylistDocument(testing::DocumentBuilder()
                                          .movie("m1", "Action", "Dune")
                                          .movie("m2", "Drama", "Heat")
                                          .series("s1", "Crime", "Fargo")
                                          .build(),
                                      false);
    // Asks for visibility as well as the name, so a pane that exists but is hidden does not count
    // as shown. The last check relies on this to tell that the movies grid has given way to the
    // series grid.
    const auto shown = [&](const QString &name) -> QQuickItem * {
        QList<QPointer<QQuickItem>> items;
        collectItems(window->contentItem(), items);
        for (const QPointer<QQuickItem> &item : items)
            if (item && item->objectName() == name && item->isVisible()) return item;
        return nullptr;
    };
    // The entry is put straight into the controller's map, past the methods that would normally
    // change it. The cached list therefore has to be invalidated by hand on the next statement,
    // before the section is opened.
    controller->m_continueWatchingByKey.insertOrAssign(ContinueWatchingEntry::movieKey(u"m1"),
                                                       testing::movieEntry("m1", 300, rig.clock->now()));
    controller->_invalidateContinueWatchingCache();
    controller->selectSection(ContentSection::movies);
    ASSERT_TRUE(testing::spinUntil([&] { return shown("movie_card_m2") != nullptr; }));
    EXPECT_TRUE(shown("movies_catalog_grid_view"));
    QQuickItem *shelf = shown("continue_watching_shelf");
    ASSERT_TRUE(shelf) << "the movies pane shows what is being watched above its grid";
    EXPECT_EQ(shelf->property("title").toString(), "Continue Watching");
    controller->selectSection(ContentSection::series);
    ASSERT_TRUE(testing::spinUntil([&] { return shown("series_card_focus_s1") != nullptr; }));
    EXPECT_TRUE(shown("series_catalog_grid_view"));
    EXPECT_FALSE(shown("movies_catalog_grid_view"));
}

// The engine's library loads only once the window has drawn, and the restore waits for the engine: the first
// frame of a start with a remembered source already shows the restore, never a fresh installation's welcome.
TEST_F(ShellTest, TheFirstFrameOfAStartWithARememberedSourceShowsTheRestore) {
    testing::runTask(
        rig.vault->storage().saveIndex({testing::savedRecord(QStringLiteral("src_a"))}, QStringLiteral("src_a")));
    // The hold has to be set before initialize() starts. The restore then stops at the engine and
    // stays there, however long the window takes to draw.
    rig.engine.script.hold(QStringLiteral("initialize"));
    // The task begins running at this call and pauses at the held engine step. It is kept so that
    // the test can finish it after the release.
    QCoro::Task<> starting = controller->initialize(false);
    QQuickWindow *window = createWindow();
    ASSERT_TRUE(window);
    // Shows that the restore is really under way and waiting. Otherwise the checks below might be
    // looking at a screen from before it began.
    ASSERT_EQ(rig.engine.script.waiting(QStringLiteral("initialize")), 1) << "the restore has not begun";

    QQuickItem *title = find(window, "welcome_title");
    ASSERT_TRUE(title && title->isVisible());
    // The marks around the name are Unicode directional isolates, which keep a name's writing
    // direction from disturbing the sentence, so they belong to the expected text.
    EXPECT_EQ(title->property("value").toString(), QStringLiteral("Restoring \u2068Saved src_a\u2069..."));
    EXPECT_TRUE(find(window, "restoring_saved_library_panel"));
    for (const char *button : {"welcome_add_xtream_button", "welcome_add_m3u_button"}) {
        SCOPED_TRACE(button);
        QQuickItem *item = find(window, button);
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->isEnabled());
    }
    QQuickItem *refresh = find(window, "top_bar_refresh_button");
    ASSERT_TRUE(refresh);
    EXPECT_TRUE(refresh->isVisible()) << "the top bar of a saved source, not of a fresh installation";

    // The release has to come before runTask(), which waits for the task to end and could not
    // finish while the engine step is held.
    rig.engine.script.release(QStringLiteral("initialize"));
    testing::runTask(std::move(starting));
    EXPECT_FALSE(controller->isRestoringSource());
}

TEST_F(ShellTest, TheShellTakesTheControllersLanguageWhenItIsBuilt) {
    testing::runTask(controller->setUiLanguage(QStringLiteral("ar")));
    // No window is made: building the shell alone must carry the controller's language over to the
    // services and the application's layout direction.
    Shell arabicShell(*controller, services->l10n(),
                      UiServices{rig.clock, rig.timers, nullptr, nullptr, nullptr, nullptr,
                                 std::make_shared<testing::FakeBrowserLauncher>(), nullptr});
    EXPECT_EQ(services->l10n().languageCode(), "ar");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
}

// Artwork that failed, say while the network was still down at start-up, is asked for again once the user
// refreshes the source.
TEST_F(ShellTest, RefreshingTheSourceForgetsTheArtworkThatFailed) {
    auto artwork = std::make_shared<ArtworkCache>();
    Shell refreshed(*controller, services->l10n(),
                    UiServices{rig.clock, rig.timers, artwork, nullptr, nullptr, nullptr,
                               std::make_shared<testing::FakeBrowserLauncher>(), nullptr});
    const QString logo = QStringLiteral("https://img.example/logo.png");
    // The failure is recorded as final, so the test shows that a refresh forgets even that kind.
    artwork->rememberFailure(logo, ArtworkFailure::final);
    ASSERT_TRUE(artwork->hasFailed(logo));

    testing::runTask(controller->refreshCurrentSource(false));

    EXPECT_FALSE(artwork->hasFailed(logo));
}

// Logos that failed in passing, a busy server for one, come back on screen when the user refreshes: the rows
// showing their monograms ask again, though nothing builds them again.
TEST_F(ShellTest, RefreshBringsBackTheLogosOnScreenThatFailedInPassing) {
    testing::LoopbackHttpServer logos;
    // The route handlers hold this by reference and read it at each request, so changing it once
    // switches all five logos from the busy answer to the picture.
    bool busy = true;
    const QByteArray png = testing::pngBytes(QSize(64, 64));
    constexpr int kLogos = 5;
    testing::DocumentBuilder builder;
    for (int i = 1; i <= kLogos; ++i) {
        const QString path = QStringLiteral("/logo/%1.png").arg(i);
        logos.route(path, [&busy, png](const testing::RecordedRequest &) {
            testing::ScriptedResponse answer;
            answer.status = busy ? 503 : 200;
            answer.body = busy ? QByteArray() : png;
            return answer;
        });
        Channel::Fields fields;
        fields.id = QStringLiteral("c%1").arg(i);
        fields.name = QStringLiteral("Channel %1").arg(i);
        fields.group = QStringLiteral("News");
        fields.streamUrl = QStringLiteral("http://127.0.0.1:9/live/%1.ts").arg(i);
        fields.logoUrl = logos.url(path);
        builder.channelItem(std::make_shared<const Channel>(std::move(fields)));
    }
    QQuickWindow *window = createWindow();
    ASSERT_TRUE(window);
    controller->applyPlaylistDocument(builder.build(), false);
    // True only when every row exists and each logo found has the given property set on its parent
    // item. The count must come to exactly 5, so a row without a logo image gives 4 and the answer
    // is false.
    const auto allTiles = [&](const char *property) {
        int found = 0;
        for (int i = 1; i <= kLogos; ++i) {
            QQuickItem *button = sceneItem(window, QStringLiteral("channel_row_c%1").arg(i));
            if (!button) return false;
            QList<QPointer<QQuickItem>> inRow;
            // Starts from the button's parent, because the logo need not lie inside the button
            // that carries the row's name.
            collectItems(button->parentItem(), inRow);
            for (const QPointer<QQuickItem> &item : inRow)
                if (item && item->objectName() == QLatin1String("channel_logo_image")) {
                    if (!item->parentItem()->property(property).toBool()) return false;
                    ++found;
                }
        }
        return found == kLogos;
    };
    ASSERT_TRUE(testing::spinUntil([&] { return allTiles("failed"); })) << "the busy server's answers show monograms";
    // One request per logo: a failed one is not asked for again on its own while the test waits.
    ASSERT_EQ(logos.requests().size(), kLogos);
    // Changed before the refresh, so that the requests it causes already get the picture.
    busy = false;

    testing::runTask(controller->refreshCurrentSource(false));

    EXPECT_TRUE(testing::spinUntil([&] { return allTiles("imageShown"); })) << "the logos came back";
    // The 5 failed requests and exactly one more for each logo make 10, so the refresh neither
    // skips a tile nor asks twice.
    EXPECT_EQ(logos.requests().size(), 2 * kLogos);
}

TEST_F(ShellTest, TheViewModeKeysDriveTheRealWindow) {
    // Removes the marker for this test even if the surrounding environment has set it, so the
    // window acts as it does outside a test runner.
    ScopedEnvironmentVariable marker(DesktopPipWindowController::testRunnerMarkerVariable, std::nullopt);
    QQuickWindow *window = createWindow();
    ASSERT_TRUE(window);
    controller->applyPlaylistDocument(testing::DocumentBuilder().channel("ch_1", "News").build(), false);
    // Publishes a playing channel from the fake engine, and the test waits for the stage to appear
    // before pressing any view mode key.
    rig.engine.publish(testing::snapshotOf(testing::liveChannel(QStringLiteral("ch_1")), PlaybackStatus::playing));
    ASSERT_TRUE(testing::spinUntil([&] { return find(window, "video_stage") != nullptr; }));
    // Geometry and flags are noted before the first key, as leaving the small window must bring
    // back exactly these.
    const QRect normalGeometry = window->geometry();
    const Qt::WindowFlags normalFlags = window->flags();

    QTest::keyClick(window, Qt::Key_P);
    ASSERT_TRUE(testing::spinUntil([&] { return window->flags().testFlag(Qt::FramelessWindowHint); }));
    EXPECT_TRUE(controller->isDesktopPipMode());
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->size(), QSize(440, 248));
    // The window already has its new size, but the items inside follow in a later layout pass, so
    // the frame's width is waited for.
    EXPECT_TRUE(testing::spinUntil([&] {
        QQuickItem *frame = find(window, "desktop_pip_player");
        return frame && frame->isVisible() && frame->width() == 440;
    })) << "the stage fills the small window with its chrome";
    EXPECT_EQ(find(window, "stage_transport_bar_container")->height(), 0) << "the normal bar gives way";

    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(testing::spinUntil([&] { return !controller->isDesktopPipMode(); }));
    EXPECT_EQ(window->flags(), normalFlags);
    // The window system may move and resize the window some time after the mode has ended. The
    // whole rectangle is compared, so returning to the right size at the wrong position fails.
    EXPECT_TRUE(testing::spinUntil([&] { return window->geometry() == normalGeometry; }))
        << "back at " << window->geometry().x() << "," << window->geometry().y() << " " << window->geometry().width()
        << "x" << window->geometry().height();

    QTest::keyClick(window, Qt::Key_F11);
    EXPECT_TRUE(testing::spinUntil([&] { return window->windowStates().testFlag(Qt::WindowFullScreen); }));
    EXPECT_TRUE(controller->isFullscreen());
    QTest::keyClick(window, Qt::Key_F11);
    EXPECT_TRUE(testing::spinUntil([&] { return !window->windowStates().testFlag(Qt::WindowFullScreen); }));
    EXPECT_FALSE(controller->isFullscreen());

    // The stage's own button takes the same way.
    shell->panes()->stage()->toggleFullscreen();
    EXPECT_TRUE(testing::spinUntil([&] { return window->windowStates().testFlag(Qt::WindowFullScreen); }));
    shell->panes()->stage()->toggleFullscreen();
    EXPECT_TRUE(testing::spinUntil([&] { return !window->windowStates().testFlag(Qt::WindowFullScreen); }));
}

TEST_F(ShellOnEngineTest, TheFirstClickOnAChannelLightsItsRowAndShowsItConnectingWithinTwoFrames) {
    QQuickWindow *window = createWindow();
    ASSERT_TRUE(window);
    // A loopback server that takes the connection and never answers: the channel stays connecting, however
    // quickly the player is set up.
    QTcpServer silent;
    // Listening without naming a port lets the system choose a free one. It must come before the
    // channels are made, since their addresses contain the port.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const auto channelOnSilentServer = [&](const QString &id) {
        Channel::Fields fields;
        fields.id = id;
        fields.name = QStringLiteral("Channel ") + id;
        fields.streamUrl = QStringLiteral("http://127.0.0.1:%1/%2.ts").arg(silent.serverPort()).arg(id);
        fields.group = QStringLiteral("News");
        return std::make_shared<const Channel>(std::move(fields));
    };
    controller->applyPlaylistDocument(testing::DocumentBuilder()
                                          .channelItem(channelOnSilentServer(QStringLiteral("a")))
                                          .channelItem(channelOnSilentServer(QStringLiteral("b")))
                                          .build(),
                                      false);
    QQuickItem *button = nullptr;
    ASSERT_TRUE(testing::spinUntil([&] {
        button = sceneItem(window, QStringLiteral("channel_row_b"));
        return button && button->isVisible() && button->width() > 0;
    }));
    const int settled = framesSeen;
    ASSERT_TRUE(testing::spinUntil([&] {
        window->update();
        return framesSeen >= settled + 3;
    }));
    // The row is the button's parent and holds isPlaying, while the name used for the search
    // belongs to the button.
    QQuickItem *row = button->parentItem();
    QQuickItem *overlay = sceneItem(window, QStringLiteral("stage_opening_overlay"));
    ASSERT_TRUE(overlay);
    // These checks fix the starting point: no overlay, an unlit row and a player not yet set up.
    // Without them the results after the click could be left over from before it.
    ASSERT_FALSE(overlay->isVisible());
    ASSERT_FALSE(row->property("isPlaying").toBool());
    ASSERT_EQ(realEngine->videoController(), nullptr) << "the player is already set up";

    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    // Answered within the click's own events. The click ends by running the events pending then, so a player set
    // up quickly may already have begun the load and wait for the silent server: connecting either way.
    const PlaybackStatus answered = controller->currentSnapshot().status();
    EXPECT_TRUE(answered == PlaybackStatus::opening || answered == PlaybackStatus::buffering)
        << enumName(answered).toStdString();
    // Counted from after the click, so the lit row and the overlay or badge must be there by the
    // time two further frames have been seen.
    const int clicked = framesSeen;
    ASSERT_TRUE(testing::spinUntil([&] {
        window->update();
        return framesSeen >= clicked + 2;
    }));
    EXPECT_TRUE(row->property("isPlaying").toBool());
    // A player set up quickly may already wait for the silent server's data: the buffering badge says so then.
    QQuickItem *badge = sceneItem(window, QStringLiteral("stage_buffering_badge"));
    EXPECT_TRUE(overlay->isVisible() || (badge && badge->isVisible()));

    // The engine's set-up done and the stream stopped, nothing is left waiting when the window goes.
    EXPECT_TRUE(testing::spinUntil([&] { return realEngine->videoController() != nullptr; }));
    testing::runTask(realEngine->stop());
}

} // namespace
} // namespace nimbral
