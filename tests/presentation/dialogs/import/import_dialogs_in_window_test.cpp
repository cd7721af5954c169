/*
 * Builds the main window with its shell, QML engine and services around a test controller, then
 * works the source dialogs in it through key events and button signals. Items are looked up by
 * object name among the visible ones, and the lookups that depend on a popup appearing or going
 * are polled. The tests check focus, typing, layout and what the controller holds afterwards. QML
 * warnings are gathered from before the engine exists until after it is gone, and one is enough to
 * fail a test. The whole suite needs a display and skips itself without one.
 */
#include "presentation/screens/shell.h"

#include "presentation/qml_services.h"
#include "support/controller/controller_rig.h"
#include "support/controller/guide_fixtures.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/fake_web_view_backend.h"
#include "support/qml/keep_gl_drivers_loaded.h"
#include "support/qml/qml_warning_collector.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::spinUntil;

// The source dialogs in the main window as start-up builds it, opened by the calls the window's buttons make.
class ImportDialogsInWindowTest : public ::testing::Test {
protected:
    // Qt reads both settings early: the graphics API has to be chosen before the first window is
    // created, and the style before Qt Quick Controls is first loaded. Setting them in SetUp would
    // be too late for a later test to change anything.
    static void SetUpTestSuite() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    }

    void SetUp() override {
        // Googletest still calls TearDown after a skip here, with nothing built yet. The collector
        // is created after this check, so its absence tells TearDown that there is nothing to take
        // down.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs a display: run under xvfb-run";
        // Created before the engine, so that warnings raised while the window is being built are
        // collected as well.
        m_warnings = std::make_unique<testing::QmlWarningCollector>();
        controller = &rig.build();
        services.emplace(controller->uiLocale(), DisplayPreferences{});
        engine = std::make_unique<QQmlEngine>();
        QmlServices::prepareEngine(*engine);
        shell = std::make_unique<Shell>(*controller, services->l10n(),
                                        UiServices{rig.clock, rig.timers, std::make_shared<ArtworkCache>(), nullptr,
                                                   nullptr, nullptr, std::make_shared<testing::FakeBrowserLauncher>(),
                                                   nullptr});
        window = shell->createMainWindow(*engine);
        ASSERT_TRUE(window);
        // Keyboard focus and layout depend on a window that is really shown, so the tests do not
        // start before it is exposed. The wait ends as soon as that happens; 30 seconds is the
        // upper limit.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 30000));
    }

    void TearDown() override {
        if (!m_warnings) return;
        // A test that stopped halfway may leave dialogs open, one over another, so they are closed
        // until none is left, while the shell and the engine still exist.
        while (shell->dialogRouter()->isAnyOpen())
            shell->dialogRouter()->closeTop();
        testing::keepGlDriversLoaded();
        // The shell was built on the engine and on the services' localizations, so it goes first
        // and they follow in reverse order of creation. The warnings are read after that, so those
        // raised during the teardown count too.
        shell.reset();
        engine.reset();
        services.reset();
        EXPECT_TRUE(m_warnings->warnings().isEmpty()) << m_warnings->warnings().join(QLatin1Char('\n')).toStdString();
        m_warnings.reset();
    }

    // Popups sit in the window's overlay, outside the object tree of the root.
    QQuickItem *visual(const QString &name, QQuickItem *from = nullptr) {
        // Searches depth first through the visual children and returns the first visible match. A
        // null result means either that no such item exists or that it is hidden, so the same call
        // serves to wait for a dialog to show and for it to go.
        if (!from) from = window->contentItem();
        if (from->objectName() == name && from->isVisible()) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = visual(name, child)) return found;
        return nullptr;
    }

    // Each key goes through the window, its shortcut filter included, right after the field takes the focus:
    // test windows on one display take the activation from each other.
    void typeThroughWindow(QQuickItem *field, const QString &text) {
        for (QChar character : text) {
            field->forceActiveFocus();
            const int key = character == u' ' ? int(Qt::Key_Space) : int(QTest::asciiToKey(character.toLatin1()));
            // The event carries the character as its text, which is what a text field inserts; the
            // key code is what a shortcut would match. sendEvent delivers at once, so the focus
            // taken just above still holds when the key arrives.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(window, &release);
        }
    }

    // Declared first and so destroyed last, because the controller pointer below refers to an
    // object the rig built.
    testing::ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    std::optional<QmlServices> services;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<Shell> shell;
    QQuickWindow *window = nullptr;

private:
    std::unique_ptr<testing::QmlWarningCollector> m_warnings;
};

TEST_F(ImportDialogsInWindowTest, EachOpenerShowsItsDialogAndAnImportFromItLoadsThePlaylist) {
    // The import dialog has to stay last: the loop closes the other two and leaves this one open
    // for the import that follows.
    const struct {
        void (HomeScreenDialogs::*open)();
        const char *dialog;
        const char *firstField;
    } openers[] = {
        {&HomeScreenDialogs::openXtreamLogin, "sign-in", "xtream_playlist_name_field"},
        {&HomeScreenDialogs::openDirectStreamDialog, "direct stream", "direct_stream_url_field"},
        {&HomeScreenDialogs::openImport, "import", "m3u_playlist_name_field"},
    };
    for (const auto &opener : openers) {
        SCOPED_TRACE(opener.dialog);
        (shell->dialogs()->*opener.open)();
        QQuickItem *first = nullptr;
        // The condition also stores the item it finds, so the checks below use the very item that
        // ended the wait.
        ASSERT_TRUE(spinUntil([&] { return (first = visual(QString::fromLatin1(opener.firstField))) != nullptr; }));
        EXPECT_TRUE(spinUntil([&] { return first->hasActiveFocus(); })) << "the first field takes the focus";
        // Unlike the two guide dialogs, these three are tracked, so the home screen's flag is up
        // while one is shown.
        EXPECT_TRUE(shell->homeScreen()->isTrackedDialogOpen());
        if (std::string_view(opener.dialog) != "import") shell->dialogRouter()->closeTop();
    }

    // These keys go to whatever has the focus, which is the import dialog's first field, the
    // playlist name. The path field further down is given the focus explicitly.
    for (QChar character : QStringLiteral("Home"))
        QTest::keyClick(window, character.toLatin1());
    QQuickItem *path = visual(QStringLiteral("m3u_local_file_field"));
    ASSERT_NE(path, nullptr);
    path->forceActiveFocus();
    for (QChar character : QStringLiteral("/media/list.m3u"))
        QTest::keyClick(window, character.toLatin1());
    // Emits the button's signal directly instead of clicking at a position, so the import does not
    // depend on where the button lies or whether it is scrolled into view.
    QMetaObject::invokeMethod(visual(QStringLiteral("m3u_import_file_button")), "clicked");
    // The dialog closes itself once the file is loaded. That makes the empty router the sign that
    // the loader calls and the playlist can be checked.
    ASSERT_TRUE(spinUntil([&] { return !shell->dialogRouter()->isAnyOpen(); }));
    EXPECT_EQ(rig.playlistLoader->script.callsOf(QStringLiteral("loadFromFile")).size(), 1);
    EXPECT_NE(controller->playlist(), nullptr);
    EXPECT_FALSE(shell->homeScreen()->isTrackedDialogOpen());
}

TEST_F(ImportDialogsInWindowTest, LettersSpaceAndFTypedIntoTheGuideDialogsStayInTheirFields) {
    // Puts a playlist straight into the controller without a dialog, because the mapping dialog
    // below is opened for one of its channels.
    controller->_applyLoadedPlaylist(testing::guideDocument({.channels = {testing::guideChannel(
                                                                 QStringLiteral("ch_1"), QStringLiteral("news.uk"))}}),
                                     false, false, false);
    QCoro::Task<> xmltv = shell->dialogs()->openXmltvConfigDialog();
    QQuickItem *address = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (address = visual(QStringLiteral("xmltv_config_url_input"))) != nullptr; }));
    // The field starts empty, as no guide address is saved, so its text can be compared whole. A
    // letter taken by the window's shortcut filter would be missing from it, and an F taken that
    // way would show up in the fullscreen check.
    typeThroughWindow(address, QStringLiteral("f mf"));
    EXPECT_EQ(address->property("text").toString(), QStringLiteral("f mf"));
    EXPECT_FALSE(controller->isFullscreen());
    shell->dialogRouter()->closeTop();
    testing::runTask(std::move(xmltv));

    shell->dialogs()->openEpgChannelMappingDialog(controller->playlist()->channels().front());
    for (const char *key : {"epg_mapping_custom_id_input", "epg_mapping_search_input"}) {
        SCOPED_TRACE(key);
        QQuickItem *field = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (field = visual(QString::fromLatin1(key))) != nullptr; }));
        // The id field already holds the channel's "news.uk", so the typed text is expected after
        // it, as "news.ukf m". The search field starts with its own text, which is why the earlier
        // content is read for each.
        const QString before = field->property("text").toString();
        typeThroughWindow(field, QStringLiteral("f m"));
        EXPECT_EQ(field->property("text").toString(), before + QStringLiteral("f m"));
    }
    EXPECT_FALSE(controller->isFullscreen());
}

// The list takes its full height where the window has room for it; in a shorter window it gives up what the
// dialog lacks, so the dialog still fits and its buttons show without scrolling.
TEST_F(ImportDialogsInWindowTest, TheMappingListShrinksOnlyWhereTheDialogLacksRoom) {
    controller->_applyLoadedPlaylist(testing::guideDocument({.channels = {testing::guideChannel(
                                                                 QStringLiteral("ch_1"), QStringLiteral("news.uk"))}}),
                                     false, false, false);
    const struct {
        int windowHeight;
        bool fullList;
    } cases[] = {{900, true}, {560, false}, {480, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.windowHeight);
        window->resize(1280, c.windowHeight);
        // The resize reaches the content item some time after the call, and a dialog opened before
        // that would be laid out for the old height.
        ASSERT_TRUE(spinUntil([&] { return window->contentItem()->height() == c.windowHeight; }));
        shell->dialogs()->openEpgChannelMappingDialog(controller->playlist()->channels().front());
        QQuickItem *list = nullptr;
        QQuickItem *save = nullptr;
        QQuickItem *scroller = nullptr;
        // Having the items is not enough, since they exist before they have a size. A save button
        // with a height shows that a layout pass has reached it.
        ASSERT_TRUE(spinUntil([&] {
            list = visual(QStringLiteral("epg_mapping_list"));
            save = visual(QStringLiteral("epg_mapping_save_button"));
            scroller = visual(QStringLiteral("source_dialog_scroller"));
            return list && save && scroller && save->height() > 0;
        }));
        // The popup's own item holds its content item, which holds the scroller.
        QQuickItem *dialog = scroller->parentItem()->parentItem();
        // Several frames: the frame and the list settle on each other's sizes.
        for (int i = 0; i < 3; ++i)
            QTest::qWait(20);
        // The height measured is that of the frame around the list. At 900 it must be the full
        // 220, while at 560 and 480 it must be less but still leave the 48 of one row.
        const double listHeight = list->parentItem()->height();
        if (c.fullList)
            EXPECT_EQ(listHeight, 220);
        else
            EXPECT_LT(listHeight, 220);
        EXPECT_GE(listHeight, 48) << "at least one row stays in view";
        // Maps the button into the scroller's own coordinates, where 0 to the scroller's height is
        // the part in view. A button pushed below that edge would need scrolling and fail the
        // check.
        const QRectF shown = save->mapRectToItem(scroller, QRectF(0, 0, save->width(), save->height()));
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.bottom(), scroller->height()) << "the buttons show without scrolling";
        // Uses scene coordinates, so the popup's edges can be compared directly with the top of
        // the window and its height.
        const QRectF frame = dialog->mapRectToScene(QRectF(0, 0, dialog->width(), dialog->height()));
        EXPECT_GE(frame.top(), 0);
        EXPECT_LE(frame.bottom(), c.windowHeight);
        shell->dialogRouter()->closeTop();
        // Waits for the old list to go; otherwise the next case could find and measure the closing
        // dialog instead of its own.
        ASSERT_TRUE(spinUntil([&] { return visual(QStringLiteral("epg_mapping_list")) == nullptr; }));
    }
}

TEST_F(ImportDialogsInWindowTest, TheManageDialogRenamesOverItselfAndRemovesAfterTheConfirmation) {
    // Two sources of different kinds, with src_b last, so that it is the one savedSources().back()
    // gives after the rename. The active source is src_a, which the test leaves in place.
    controller->m_savedSourceRecords = {testing::savedRecord(QStringLiteral("src_a")),
                                        testing::savedRecord(QStringLiteral("src_b"), SavedSourceKind::m3uFile)};
    controller->m_activeSourceId = QStringLiteral("src_a");
    shell->dialogs()->openManageSourcesDialog();
    // Waits until the button is visible before emitting its signal, so that a press can follow
    // directly on the one that opens its dialog.
    const auto press = [&](const char *key) {
        QQuickItem *button = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (button = visual(QString::fromLatin1(key))) != nullptr; })) << key;
        QMetaObject::invokeMethod(button, "clicked");
    };
    // Every row's remove button reads the same, a playlist's as an account's.
    for (const char *key : {"remove_source_src_a", "remove_source_src_b"}) {
        QQuickItem *remove = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (remove = visual(QString::fromLatin1(key))) != nullptr; })) << key;
        EXPECT_EQ(remove->property("tooltip").toString(), QStringLiteral("Remove account")) << key;
    }

    press("rename_source_src_b");
    QQuickItem *name = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (name = visual(QStringLiteral("rename_playlist_text_field"))) != nullptr; }));
    EXPECT_TRUE(spinUntil([&] { return name->hasActiveFocus(); })) << "the name field takes the focus";
    // The field starts with the present name, "Saved src_b", and the typed " 2" goes after it,
    // which gives "Saved src_b 2".
    typeThroughWindow(name, QStringLiteral(" 2"));
    name->forceActiveFocus();
    // Return in the name field submits the rename. It is sent through the window like the typed
    // letters, right after the field takes the focus again.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(window, &enter);
    ASSERT_TRUE(spinUntil([&] { return visual(QStringLiteral("rename_playlist_text_field")) == nullptr; }));
    EXPECT_EQ(controller->savedSources().back().playlistName(), QStringLiteral("Saved src_b 2"));
    // The manage dialog stayed open under the rename dialog, and its row may update later than the
    // controller's record, so the label is polled. Its full name is read from the "value"
    // property.
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem *label = visual(QStringLiteral("source_row_name_src_b"));
        return label && label->property("value").toString() == QStringLiteral("Saved src_b 2");
    })) << "the manage dialog below shows the new name";

    press("remove_source_src_b");
    press("remove_source_cancel_button");
    // The first confirmation has to be gone before remove is pressed again, or the next press
    // could find the button of the closing one. Cancelling leaves both sources saved.
    ASSERT_TRUE(spinUntil([&] { return visual(QStringLiteral("remove_source_cancel_button")) == nullptr; }));
    EXPECT_EQ(controller->savedSources().size(), 2u);
    press("remove_source_src_b");
    press("remove_source_confirm_button");
    // The vanished row is the sign that the removal has gone through; the controller's records and
    // the remaining src_a row are checked after it.
    ASSERT_TRUE(spinUntil([&] { return visual(QStringLiteral("source_row_src_b")) == nullptr; }));
    EXPECT_EQ(controller->savedSources().size(), 1u);
    EXPECT_NE(visual(QStringLiteral("source_row_src_a")), nullptr);
}

} // namespace
} // namespace nimbral
