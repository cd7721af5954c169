/*
 * Runs the import, sign-in and direct stream dialogs in a real window and checks both what they do
 * and where their parts lie. Local playlist files go through the real parser and loader, while
 * account sign-ins are answered by a script that can hold or fail them. Most helpers find items by
 * object name, drive them with keys or clicks, and wait for a condition and then a frame before
 * anything is measured. The layout tests share one pattern: record positions, provoke a failure,
 * then compare the positions or walk the focus through the form.
 */
#include "presentation/dialogs/import/xtream_login_view_model.h"

#include "application/services/playlist_loading.h"
#include "core/async/run_detached.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_loader.h"
#include "infrastructure/xtream/xtream_exception.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/import/fake_import_requests.h"
#include "presentation/english_localizations.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "support/controller/controller_rig.h"
#include "support/qml/item_keys.h"
#include "support/qml/item_on_screen.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace nimbral {
namespace {

using testing::spinUntil;

// The three dialogs in a window, opened by the home screen's openers over a controller whose playlists
// are read by the real loader.
class ImportDialogsQmlTest : public testing::NimbralQmlFixture {
protected:
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        ControllerDependencies dependencies = rig.dependencies();
        // Only the playlist loader is replaced; the other dependencies stay as the rig supplies
        // them, including the scripted Xtream service.
        dependencies.playlistLoader = std::make_shared<PlaylistLoaderAdapter>(loader);
        controller = std::make_unique<testing::PlayerControllerPeer>(rig.logger, rig.engine, dependencies);
        openers.emplace(*controller, home, router, services().l10n(), *rig.timers);
        openers->setFileDialogs(std::make_shared<testing::FakeFileDialogs>());
        // The dialog host shows what the router holds, so the router must be handed to the scene
        // before a test opens anything.
        ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                         "DialogHost { router: parent.router } }",
                         QSize(1280, 900), {{"router", QVariant::fromValue(&router)}}));
    }

    // The order matters: dialogs close and held requests are released before the wait for detached
    // tasks, and the openers go before the controller they refer to. The last base teardown comes
    // after both.
    void TearDown() override {
        while (router.isAnyOpen())
            router.closeTop();
        // A test may end with a sign-in still held, as the one about the eye does. Without this
        // release its task could keep the count above zero.
        rig.xtream->script.releaseAll();
        spinUntil([] { return async::runningDetachedTasks() == 0; });
        testing::QmlFixture::TearDown();
        openers.reset();
        controller.reset();
        NimbralQmlFixture::TearDown();
    }

    // Keys go straight to the focused field and up its parents, as the window delivers them: test windows on one
    // display take the activation from each other, which would drop keys sent through the window.
    void type(const QString &key, const QString &text) {
        QQuickItem *field = shownVisualItem(key);
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on after
        // a missing field.
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->forceActiveFocus();
        testing::typeInto(field, text);
    }

    void pressEnterIn(const QString &key) {
        QQuickItem *field = shownVisualItem(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->forceActiveFocus();
        testing::sendKeyTo(field, Qt::Key_Return, QStringLiteral("\r"));
    }

    // A complete sign-in: name "Home", server 127.0.0.1:9, user "ann", password "pw".
    void fillSignIn() {
        type(QStringLiteral("xtream_playlist_name_field"), QStringLiteral("Home"));
        type(QStringLiteral("xtream_server_url_field"), QStringLiteral("127.0.0.1:9"));
        type(QStringLiteral("xtream_username_field"), QStringLiteral("ann"));
        type(QStringLiteral("xtream_password_field"), QStringLiteral("pw"));
    }

    // The window a trial ran at, shorter than the source dialogs' full height.
    void useWindowOf(int width, int height) {
        view().resize(width, height);
        // The content item follows the resize with a delay. Positions read before it has the new
        // height, and before a frame is laid out, would belong to the old window size.
        ASSERT_TRUE(spinUntil([&] { return view().contentItem()->height() == height; }));
        ASSERT_TRUE(waitForFrame());
    }

    // A text item showing exactly `value`, once it is shown.
    QQuickItem *shownText(const QString &value) {
        // Stays null if the text does not appear before the wait runs out, so callers check the
        // result.
        QQuickItem *found = nullptr;
        // A lambda cannot name itself, so it receives itself as an argument in order to recurse
        // through the child items.
        const auto search = [&](auto &self, QQuickItem *item) -> bool {
            // Zero height rules out an item that is visible but not laid out yet, whose position
            // would mean nothing.
            if (item->isVisible() && item->property("value").toString() == value && item->height() > 0) {
                found = item;
                return true;
            }
            for (QQuickItem *child : item->childItems())
                if (self(self, child)) return true;
            return false;
        };
        spinUntil([&] { return search(search, view().contentItem()); });
        return found;
    }

    void closeDialogs() {
        while (router.isAnyOpen())
            router.closeTop();
        // Waiting here keeps work of one case from reaching into the next one, which uses the same
        // controller.
        ASSERT_TRUE(spinUntil([&] { return async::runningDetachedTasks() == 0; }));
    }

    void click(const QString &key) {
        QQuickItem *target = shownVisualItem(key);
        ASSERT_NE(target, nullptr) << key.toStdString();
        // The click goes to a point in the window, not to the item itself, so the target's centre
        // must be in view and uncovered for it to arrive.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // What a form shows after its failure, where the window is too short for the whole form: no heading or hint
    // shows without the control it names, and Tab and Shift+Tab reach every choice the user may change, each wholly
    // in view once it has the focus, the headings still beside their controls. A text field is judged by its frame,
    // the box around the typed text.
    struct Heading {
        // The exact text on screen, which is also what the heading is searched by.
        QString text;
        // Object name of the control that must be in view whenever the heading is.
        const char *control;
    };

    void expectEveryHeadingBesideItsControl(const std::vector<Heading> &headings) {
        for (const Heading &heading : headings) {
            SCOPED_TRACE(heading.text.toStdString());
            QQuickItem *text = shownText(heading.text);
            ASSERT_NE(text, nullptr);
            // A heading scrolled right out of view asks nothing of its control; one that shows
            // even in part does.
            if (testing::shownSceneRect(text).isEmpty()) continue;
            QQuickItem *control = shownPart(QString::fromLatin1(heading.control));
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(testing::isWhollyShown(control))
                << "shown " << testing::shownSceneRect(control).height() << " of " << control->height();
        }
    }

    void expectTheFormWholeAfterItsFailure(const std::vector<Heading> &headings,
                                           const std::vector<std::string> &choices) {
        // Checked once before any key is pressed, since the form must already be in order where
        // the failure left it.
        expectEveryHeadingBesideItsControl(headings);
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
            // A new set for each direction, so a control reached by Tab does not count as reached
            // by Shift+Tab.
            std::set<std::string> reached;
            // The first item to get the focus marks the start of the round; meeting it again ends
            // the walk.
            QQuickItem *first = nullptr;
            // Until the focus comes round again.
            for (int press = 0; press < 40; ++press) {
                // The walk is capped at 40 presses, so a focus chain that never returns to its
                // start still ends, and the choices it missed are reported after the loop.
                QTest::keyClick(&view(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QQuickItem *focused = view().activeFocusItem();
                ASSERT_NE(focused, nullptr);
                if (focused == first) break;
                if (!first) first = focused;
                const std::string name = focused->objectName().toStdString();
                // Stops on controls that are not listed, such as buttons, are passed over without
                // being measured.
                if (std::find(choices.begin(), choices.end(), name) == choices.end()) continue;
                SCOPED_TRACE(name);
                // The form may scroll to follow the focus, so its position is read only after
                // another frame.
                ASSERT_TRUE(waitForFrame());
                EXPECT_TRUE(testing::isWhollyShown(shownPart(focused->objectName()))) << "the focus is out of view";
                expectEveryHeadingBesideItsControl(headings);
                reached.insert(name);
            }
            for (const std::string &choice : choices)
                EXPECT_TRUE(reached.count(choice)) << choice << " is never reached";
        }
    }

    // A text field's frame, else the control itself.
    QQuickItem *shownPart(const QString &key) const {
        QQuickItem *control = visualItem(key);
        // The input item covers just the text, and its parent is the visible box. Types derived
        // from the text input match too, while a chip or a row is returned as it is.
        if (control && control->inherits("QQuickTextInput")) return control->parentItem();
        return control;
    }

    testing::ControllerRig rig;
    M3uParser parser;
    // Constructed from the parser and the rig's logger, so it has to be declared after both.
    PlaylistLoader loader{parser, rig.logger};
    // Held by pointer so that SetUp can build it from changed dependencies and TearDown can drop
    // it at a chosen moment.
    std::unique_ptr<testing::PlayerControllerPeer> controller;
    HomeScreenState home;
    DialogRouter router{home};
    std::optional<HomeScreenDialogs> openers;
};

TEST_F(ImportDialogsQmlTest, AnM3uFileTypedIntoTheDialogIsImportedAndClosesIt) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list.m3u"));
    // The file has a single entry, which gives the channel count of 1 expected at the end.
    testing::writeFileBytes(path, "#EXTM3U\n#EXTINF:-1 group-title=\"News\",News One\nhttp://127.0.0.1:9/one.ts\n");

    openers->openImportDialog();
    type(QStringLiteral("m3u_playlist_name_field"), QStringLiteral("Home"));
    pressEnterIn(QStringLiteral("m3u_playlist_name_field"));
    // A lone space makes the guide field blank but not empty. It stays there during the import
    // below, which must succeed all the same.
    type(QStringLiteral("m3u_xmltv_url_field"), QStringLiteral(" "));
    pressEnterIn(QStringLiteral("m3u_xmltv_url_field"));
    EXPECT_FALSE(controller->isPlaylistLoading()) << "Enter in the name and guide fields sends nothing";
    EXPECT_FALSE(visualItem(QStringLiteral("m3u_progress_panel"))->isVisible());

    type(QStringLiteral("m3u_local_file_field"), path);
    pressEnterIn(QStringLiteral("m3u_local_file_field"));
    // The dialog closing is the signal that the import is done, so the controller is read only
    // after it.
    ASSERT_TRUE(spinUntil([&] { return !router.isAnyOpen(); })) << "the dialog closes after the import";
    ASSERT_NE(controller->playlist(), nullptr);
    EXPECT_EQ(controller->totalChannelCount(), 1);
    ASSERT_EQ(controller->savedSources().size(), 1u);
    EXPECT_EQ(controller->savedSources().front().playlistName(), QStringLiteral("Home"));
}

TEST_F(ImportDialogsQmlTest, EnterInAnySignInFieldConnectsAndTheEyeStillTogglesWhileBusy) {
    // With the answer held back, the form stays busy after each connect until Cancel is pressed.
    rig.xtream->script.hold(QStringLiteral("connectAndLoadLibrary"));
    openers->openXtreamLoginDialog();
    fillSignIn();
    auto *password = shownVisualItem(QStringLiteral("xtream_password_field"));
    // One bullet for each character of "pw".
    EXPECT_EQ(password->property("displayText").toString(), QStringLiteral("\u2022\u2022"));

    const QStringList fields{QStringLiteral("xtream_playlist_name_field"), QStringLiteral("xtream_server_url_field"),
                             QStringLiteral("xtream_username_field"), QStringLiteral("xtream_password_field")};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i].toStdString());
        pressEnterIn(fields[i]);
        // Each round adds one call that the script remembers: 1 after the name field, 4 after the
        // password field.
        ASSERT_TRUE(spinUntil([&] { return rig.xtream->script.callsOf("connectAndLoadLibrary").size() == i + 1; }));
        EXPECT_FALSE(shownVisualItem(fields[i])->isEnabled());
        EXPECT_FALSE(visualItem(QStringLiteral("xtream_connect_button"))->isEnabled());
        // The button row may lie below the scrolled part of the form: pressed as the harness presses it.
        QMetaObject::invokeMethod(visualItem(QStringLiteral("xtream_cancel_button")), "clicked");
        // Cancel must free the form again, or Enter in the next field would find a disabled
        // control.
        ASSERT_TRUE(spinUntil([&] { return shownVisualItem(fields[i])->isEnabled(); }));
    }

    // This fifth request stays unanswered to the end of the test, so the eye is pressed while the
    // form is busy; teardown releases it.
    pressEnterIn(QStringLiteral("xtream_password_field"));
    ASSERT_TRUE(spinUntil([&] { return !password->isEnabled(); }));
    click(QStringLiteral("xtream_password_visibility_button"));
    EXPECT_TRUE(spinUntil([&] { return password->property("displayText").toString() == QStringLiteral("pw"); }))
        << "the eye works during the request";
    EXPECT_TRUE(visualItem(QStringLiteral("xtream_progress_panel"))->isVisible());
}

TEST_F(ImportDialogsQmlTest, EnterInTheDirectStreamTitlePlaysTheAddress) {
    openers->openDirectStreamDialog();
    pressEnterIn(QStringLiteral("direct_stream_url_field"));
    EXPECT_TRUE(router.isAnyOpen()) << "an empty address keeps the dialog";
    type(QStringLiteral("direct_stream_url_field"), QStringLiteral("http://127.0.0.1:9/a.m3u8"));
    type(QStringLiteral("direct_stream_title_field"), QStringLiteral("Test"));
    pressEnterIn(QStringLiteral("direct_stream_title_field"));
    ASSERT_TRUE(spinUntil([&] { return !rig.engine.openRequests.empty(); }));
    // The engine has its request by now, and the dialog closes before the stream is handed on, so
    // no further wait is needed.
    EXPECT_FALSE(router.isAnyOpen());
    EXPECT_EQ(rig.engine.openRequests.back().channel()->name(), QStringLiteral("Test"));
}

// Typing after a failed connect hides the error card; the dialog shrinks from the bottom, so the fields above
// the card stay under the pointer instead of the whole dialog re-centring.
TEST_F(ImportDialogsQmlTest, TheSignInDialogKeepsItsTopEdgeWhenTheErrorCardHides) {
    // Holding the request and then cancelling it brings up the error card without any answer from
    // the service.
    rig.xtream->script.hold(QStringLiteral("connectAndLoadLibrary"));
    openers->openXtreamLoginDialog();
    fillSignIn();
    pressEnterIn(QStringLiteral("xtream_password_field"));
    ASSERT_TRUE(spinUntil([&] { return rig.xtream->script.callsOf("connectAndLoadLibrary").size() == 1; }));
    QMetaObject::invokeMethod(visualItem(QStringLiteral("xtream_cancel_button")), "clicked");
    ASSERT_TRUE(spinUntil([&] {
        // Looked up afresh on each pass, because the card may not exist at first and may still
        // have no height when it becomes visible.
        QQuickItem *card = visualItem(QStringLiteral("xtream_error_card"));
        return card && card->isVisible() && card->height() > 0;
    }));
    ASSERT_TRUE(waitForFrame());
    QQuickItem *name = shownVisualItem(QStringLiteral("xtream_playlist_name_field"));
    ASSERT_TRUE(name);
    // Measured while the card shows, so the later comparison covers the moment the dialog shrinks.
    const double nameY = name->mapToScene(QPointF()).y();

    // Any edit would do; what counts is that the text changes after the failure, which hides the
    // card.
    type(QStringLiteral("xtream_username_field"), QStringLiteral("x"));
    ASSERT_TRUE(spinUntil([&] { return !visualItem(QStringLiteral("xtream_error_card"))->isVisible(); }));
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(name->mapToScene(QPointF()).y(), nameY);
}

// The first error of the M3U dialog, a line under a field or the failure card, leaves the dialog's top edge
// and the fields above the error where they were, also where the window is too short for the whole form: the
// form scrolls inside the dialog instead of the dialog moving up.
TEST_F(ImportDialogsQmlTest, TheImportDialogKeepsItsTopEdgeWhenItsFirstErrorShows) {
    useWindowOf(1280, 800);
    QTemporaryDir folder;
    const QString noise = folder.filePath(QStringLiteral("noise.m3u"));
    QByteArray bytes;
    // A fixed formula gives the same noise on every run, with values from 0 to 250: i = 0 gives
    // 13, and i = 1 gives 7932 % 251 = 151.
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 7919 + 13) % 251));
    testing::writeFileBytes(noise, bytes);
    const QString empty = folder.filePath(QStringLiteral("empty.m3u"));
    testing::writeFileBytes(empty, QByteArray());
    struct Case {
        const char *name;
        // Object name of the field that is typed into and submitted with Enter.
        const char *field;
        // Either an address or a file path, depending on the field.
        QString text;
        // The error line under the field; none for a failed import, which shows the card.
        const char *fieldError;
    };
    // The first case is refused with a line under its field, while the other three show the card.
    // The missing file is simply a path in the folder that was never written.
    const Case cases[] = {
        {"an address without a scheme", "m3u_remote_url_field", QStringLiteral("nope"),
         "URL must include a scheme (http:// or https://)."},
        {"random bytes", "m3u_local_file_field", noise, nullptr},
        {"an empty file", "m3u_local_file_field", empty, nullptr},
        {"a missing file", "m3u_local_file_field", folder.filePath(QStringLiteral("gone.m3u")), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openers->openImportDialog();
        type(QStringLiteral("m3u_playlist_name_field"), QStringLiteral("Home"));
        type(QString::fromLatin1(c.field), c.text);
        QQuickItem *close = shownVisualItem(QStringLiteral("m3u_close_button"));
        QQuickItem *name = shownVisualItem(QStringLiteral("m3u_playlist_name_field"));
        QQuickItem *field = shownVisualItem(QString::fromLatin1(c.field));
        ASSERT_TRUE(close && name && field);
        ASSERT_TRUE(waitForFrame());
        // The popup's own item lies in the window's overlay.
        QQuickItem *frame = close;
        // Climbs from the close button to the outermost item below the overlay, which is the whole
        // dialog. Its y is therefore relative to the overlay, which the next check compares with
        // the window.
        while (frame->parentItem() && !frame->parentItem()->inherits("QQuickOverlay"))
            frame = frame->parentItem();
        // A frame 700 high in the window of 800 should lie at y = 50; the tolerance of 1 leaves
        // room for rounding.
        EXPECT_NEAR(frame->y(), (view().height() - frame->height()) / 2, 1) << "it opened centred, laid out";
        // Taken before the submit and compared exactly afterwards, so even a small shift of the
        // header or of either field fails the case.
        const double closeY = close->mapToScene(QPointF()).y();
        const double nameY = name->mapToScene(QPointF()).y();
        const double fieldY = field->mapToScene(QPointF()).y();

        pressEnterIn(QString::fromLatin1(c.field));
        QQuickItem *error = nullptr;
        // A field error is found by its wording, a failed import by the card's object name.
        if (c.fieldError) {
            error = shownText(QString::fromLatin1(c.fieldError));
        } else {
            ASSERT_TRUE(spinUntil([&] {
                error = visualItem(QStringLiteral("m3u_error_card"));
                // The load must be over as well, since the layout could still change while the
                // form is busy.
                return error && error->isVisible() && error->height() > 0 && !controller->isPlaylistLoading();
            }));
        }
        ASSERT_NE(error, nullptr);
        ASSERT_TRUE(waitForFrame());
        EXPECT_EQ(close->mapToScene(QPointF()).y(), closeY) << "the top edge stays";
        EXPECT_EQ(name->mapToScene(QPointF()).y(), nameY);
        EXPECT_EQ(field->mapToScene(QPointF()).y(), fieldY);
        EXPECT_TRUE(testing::isWhollyShown(error)) << "the error itself is in view";
        // The room left above the card ends between two rows: no field shows in part, none lies under the card.
        const QRectF card = testing::shownSceneRect(error);
        for (const char *key :
             {"m3u_playlist_name_field", "m3u_remote_url_field", "m3u_local_file_field", "m3u_xmltv_url_field"}) {
            SCOPED_TRACE(key);
            QQuickItem *input = visualItem(QString::fromLatin1(key));
            ASSERT_TRUE(input && input->parentItem());
            QQuickItem *box = input->parentItem(); // the field's frame around its text
            const QRectF shown = testing::shownSceneRect(box);
            // A field may be scrolled away completely or show whole; a strip of it cut off at the
            // edge is the failure looked for.
            EXPECT_TRUE(shown.isEmpty() || testing::isWhollyShown(box))
                << "shown " << shown.height() << " of " << box->height();
            // For a field error the rectangle is that of the line under the field, not of a card,
            // so the overlap check applies only to the other cases.
            if (c.fieldError == nullptr) {
                EXPECT_FALSE(shown.intersects(card));
            }
        }
        closeDialogs();
    }
}

// A wrong password in a window of 1280 by 800, where the form is taller than the dialog's room: the failure card
// shows whole with its Retry, and Cancel and Connect stay whole, in view and pressable, where they were.
TEST_F(ImportDialogsQmlTest, AfterAWrongPasswordTheSignInButtonsAndRetryStayWholeAndPressable) {
    useWindowOf(1280, 800);
    // Applies to the next call only and is set before the form is sent, so the first connect fails
    // and the later click is not given this failure.
    rig.xtream->script.failNext(
        QStringLiteral("connectAndLoadLibrary"),
        std::make_exception_ptr(XtreamException(QStringLiteral("Invalid Xtream Credentials"),
                                                QStringLiteral("The username or password was rejected by the Xtream "
                                                               "server."))));
    openers->openXtreamLoginDialog();
    fillSignIn();
    QQuickItem *connect = shownVisualItem(QStringLiteral("xtream_connect_button"));
    QQuickItem *cancel = shownVisualItem(QStringLiteral("xtream_cancel_button"));
    ASSERT_TRUE(connect && cancel);
    ASSERT_TRUE(waitForFrame());
    EXPECT_TRUE(testing::isWhollyShown(connect)) << "before the failure too";
    // The place of Connect before the failure; the card must find its room without pushing the
    // button away.
    const QPointF connectAt = connect->mapToScene(QPointF());

    pressEnterIn(QStringLiteral("xtream_password_field"));
    QQuickItem *card = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        card = visualItem(QStringLiteral("xtream_error_card"));
        return card && card->isVisible() && card->height() > 0;
    }));
    ASSERT_TRUE(waitForFrame());
    QQuickItem *retry = shownVisualItem(QStringLiteral("xtream_retry_button"));
    ASSERT_NE(retry, nullptr);
    for (QQuickItem *item : {card, retry, cancel, connect})
        EXPECT_TRUE(testing::isWhollyShown(item)) << item->objectName().toStdString();
    EXPECT_EQ(connect->mapToScene(QPointF()), connectAt) << "Connect stays under the pointer";
    // Being whole is not enough, as two whole buttons could still overlap and a click meant for
    // one would land on the other.
    EXPECT_FALSE(retry->mapRectToScene(QRectF(0, 0, retry->width(), retry->height()))
                     .intersects(connect->mapRectToScene(QRectF(0, 0, connect->width(), connect->height()))));

    // A real mouse click at the button's centre, which would miss if something covered it. The
    // count of 2 is the failed connect by Enter plus this one.
    click(QStringLiteral("xtream_connect_button"));
    EXPECT_TRUE(spinUntil([&] { return rig.xtream->script.callsOf("connectAndLoadLibrary").size() == 2; }))
        << "a click on Connect connects again";
}

// A server's refusal quotes its own message, up to a thousand units, here in wide letters without a break: in the
// sign-in dialog, and in the import dialog that found a sign-in address. The card cuts the message within its room, so
// the header, the card, Retry and the dialog's own buttons stay whole and in view, none over another, and Tab still
// reaches every field of the form.
TEST_F(ImportDialogsQmlTest, AThousandWideLettersOfServerMessageStayInTheirCard) {
    useWindowOf(1280, 800);
    // The letter takes one UTF-16 unit, so the message is 16 + 1000 = 1016 units long, and the
    // title below is 8 + 300 = 308.
    const QString message = u"Server message: "_qs + QString(1000, QChar(0xFF37)); // FULLWIDTH LATIN CAPITAL W
    const QString title = u"Account "_qs + QString(300, QChar(0xFF37));
    struct Case {
        const char *name;
        // Start of the object names in this dialog: "m3u" leads to "m3u_error_card" and
        // "m3u_close_button".
        const char *prefix;
        // Opens the dialog, fills it in and submits it; the loop sets up the failure before
        // calling this.
        std::function<void()> fail;
        std::vector<const char *> buttons;
        // The controls that Tab and Shift+Tab must both reach after the failure.
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"the sign-in dialog",
         "xtream",
         [this] {
             openers->openXtreamLoginDialog();
             fillSignIn();
             pressEnterIn(QStringLiteral("xtream_password_field"));
         },
         {"xtream_retry_button", "xtream_cancel_button", "xtream_connect_button"},
         {"xtream_playlist_name_field", "xtream_server_url_field", "xtream_username_field", "xtream_password_field",
          "xtream_format_ts_chip", "xtream_format_hls_chip", "xtream_remember_row"}},
        {"the import dialog",
         "m3u",
         [this] {
             openers->openImportDialog();
             type(QStringLiteral("m3u_playlist_name_field"), QStringLiteral("Home"));
             // The address carries a username and password, so the import dialog signs in to the
             // account and meets the same scripted failure as the sign-in dialog.
             type(QStringLiteral("m3u_remote_url_field"),
                  QStringLiteral("http://127.0.0.1:9/get.php?username=ann&password=pw&type=m3u_plus"));
             pressEnterIn(QStringLiteral("m3u_remote_url_field"));
         },
         {"m3u_retry_button", "m3u_switch_to_xtream_button"},
         {"m3u_playlist_name_field", "m3u_remote_url_field", "m3u_local_file_field", "m3u_xmltv_url_field",
          "m3u_remember_row"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because one scripted failure is used up by one connect.
        rig.xtream->script.failNext(QStringLiteral("connectAndLoadLibrary"),
                                    std::make_exception_ptr(XtreamException(title, message)));
        c.fail();
        const QString prefix = QString::fromLatin1(c.prefix);
        QQuickItem *card = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            card = visualItem(prefix + u"_error_card"_qs);
            return card && card->isVisible() && card->height() > 0 && !controller->isPlaylistLoading();
        }));
        ASSERT_TRUE(waitForFrame());
        QQuickItem *close = shownVisualItem(prefix + u"_close_button"_qs);
        ASSERT_NE(close, nullptr);
        QQuickItem *frame = close;
        while (frame->parentItem() && !frame->parentItem()->inherits("QQuickOverlay"))
            frame = frame->parentItem();
        // The item's full rectangle in the scene, including parts that are clipped, so a card
        // reaching past the dialog is noticed even where it is not drawn.
        const auto rectOf = [](QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        const QRectF cardRect = rectOf(card);
        EXPECT_TRUE(rectOf(frame).contains(cardRect)) << "the card stays inside the dialog";
        EXPECT_TRUE(testing::isWhollyShown(card));
        EXPECT_GT(cardRect.top(), rectOf(close).bottom()) << "the card stays below the header";
        EXPECT_TRUE(testing::isWhollyShown(close));
        for (const char *key : c.buttons) {
            SCOPED_TRACE(key);
            QQuickItem *button = shownVisualItem(QString::fromLatin1(key));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(testing::isWhollyShown(button));
        }
        // Searches below the card only, so the message found is the one this card shows.
        const auto messageIn = [](auto &self, QQuickItem *item) -> QQuickItem * {
            if (item->objectName() == QStringLiteral("import_error_message")) return item;
            for (QQuickItem *child : item->childItems())
                if (QQuickItem *found = self(self, child)) return found;
            return nullptr;
        };
        QQuickItem *shownMessage = messageIn(messageIn, card);
        ASSERT_NE(shownMessage, nullptr);
        // Proves that the text really was too long for its room; otherwise the case would pass
        // without testing the cut.
        EXPECT_TRUE(shownMessage->property("truncated").toBool()) << "cut at its end";
        // No headings are given, so this is purely the walk by Tab and Shift+Tab with its check
        // that each field comes wholly into view.
        expectTheFormWholeAfterItsFailure({}, c.fields);
        closeDialogs();
    }
}

TEST_F(ImportDialogsQmlTest, AfterAFailureEveryFieldIsInViewOrReachedByTabAndNoHeadingStandsAlone) {
    useWindowOf(1280, 800);
    // Headings are looked up in the English texts instead of being spelled out, so a changed
    // wording does not break the search.
    const AppLocalizations &en = testing::english();
    QTemporaryDir folder;

    {
        SCOPED_TRACE("a local file that is not there");
        openers->openImportDialog();
        type(QStringLiteral("m3u_playlist_name_field"), QStringLiteral("Home"));
        type(QStringLiteral("m3u_local_file_field"), folder.filePath(QStringLiteral("gone.m3u")));
        pressEnterIn(QStringLiteral("m3u_local_file_field"));
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *card = visualItem(QStringLiteral("m3u_error_card"));
            return card && card->isVisible() && card->height() > 0 && !controller->isPlaylistLoading();
        }));
        ASSERT_TRUE(waitForFrame());
        // The remote address field stands behind both its label and its hint, so either one
        // showing requires the whole field. The remember row has no heading and is checked only as
        // a stop of the focus.
        expectTheFormWholeAfterItsFailure({{en.xtreamPlaylistNameLabel(), "m3u_playlist_name_field"},
                                           {en.m3uRemoteUrlLabel(), "m3u_remote_url_field"},
                                           {en.m3uRemoteUrlHintText(), "m3u_remote_url_field"},
                                           {en.m3uLocalFileLabel(), "m3u_local_file_field"},
                                           {en.m3uXmltvLabel(), "m3u_xmltv_url_field"},
                                           {en.m3uXmltvSubtitle(), "m3u_xmltv_url_field"}},
                                          {"m3u_playlist_name_field", "m3u_remote_url_field", "m3u_local_file_field",
                                           "m3u_xmltv_url_field", "m3u_remember_row"});
        closeDialogs();
    }
    {
        SCOPED_TRACE("a wrong password");
        rig.xtream->script.failNext(QStringLiteral("connectAndLoadLibrary"),
                                    std::make_exception_ptr(XtreamException(
                                        QStringLiteral("Invalid Xtream Credentials"),
                                        QStringLiteral("The username or password was rejected by the Xtream "
                                                       "server."))));
        openers->openXtreamLoginDialog();
        fillSignIn();
        pressEnterIn(QStringLiteral("xtream_password_field"));
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *card = visualItem(QStringLiteral("xtream_error_card"));
            return card && card->isVisible() && card->height() > 0;
        }));
        ASSERT_TRUE(waitForFrame());
        // The format label is listed once for each chip, so both chips must be whole whenever it
        // shows. This dialog is left open for TearDown to close.
        expectTheFormWholeAfterItsFailure({{en.xtreamPlaylistNameLabel(), "xtream_playlist_name_field"},
                                           {en.xtreamServerUrlLabel(), "xtream_server_url_field"},
                                           {en.xtreamUsernameLabel(), "xtream_username_field"},
                                           {en.xtreamPasswordLabel(), "xtream_password_field"},
                                           {en.xtreamFormatLabel(), "xtream_format_ts_chip"},
                                           {en.xtreamFormatLabel(), "xtream_format_hls_chip"}},
                                          {"xtream_playlist_name_field", "xtream_server_url_field",
                                           "xtream_username_field", "xtream_password_field", "xtream_format_ts_chip",
                                           "xtream_format_hls_chip", "xtream_remember_row"});
    }
}

} // namespace
} // namespace nimbral
