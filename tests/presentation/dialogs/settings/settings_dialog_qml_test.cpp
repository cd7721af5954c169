/*
 * Drives the settings window, the PIN dialogs and the settings dropdown as real QML in a window,
 * with keys, clicks and focus. The home screen's openers put dialogs into a DialogRouter, a
 * DialogHost shows them, and the tests find items by object name and watch the router and the
 * controller for the effect. Dialogs open and close over several frames, so the tests wait for
 * items to appear, take focus or go away before the next step. PinDialogKeysQmlTest builds on the
 * first fixture with keyboard helpers, and the dropdown test loads its own small scene.
 */
#include "core/async/run_detached.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/parental_arrangement.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/run_task.h"

#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::spinUntil;

// The settings window and the PIN dialog in a window, opened by the home screen's openers.
class SettingsDialogQmlTest : public testing::NimbralQmlFixture {
protected:
    // The controller has to be built before the openers, which take it as an argument, and the
    // router is handed to the QML root as a required property, so the scene cannot load without
    // it.
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        rig.build();
        openers.emplace(rig.controller(), home, router, services().l10n(), *rig.timers);
        ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                         "DialogHost { router: parent.router } }",
                         QSize(1280, 900), {{"router", QVariant::fromValue(&router)}}));
    }

    // The order matters: dialogs are closed while the scene still exists, then QmlFixture's own
    // teardown runs, and the openers go before NimbralQmlFixture's teardown because they were made
    // with its localization service.
    void TearDown() override {
        while (router.isAnyOpen())
            router.closeTop();
        testing::QmlFixture::TearDown();
        openers.reset();
        NimbralQmlFixture::TearDown();
    }

    // Popups live in the window's overlay: the walk covers every visual child.
    QQuickItem *visual(const QString &objectName, QQuickItem *from = nullptr) {
        // A depth-first search that also returns hidden items; callers that need a visible one
        // must check that themselves or use shownVisualItem. Without a match the result is null.
        if (!from) from = view().contentItem();
        if (from->objectName() == objectName) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = visual(objectName, child)) return found;
        return nullptr;
    }

    // Keys go to the window object itself, so a neighbouring test window cannot take them.
    void press(Qt::Key key, const QString &text = {}) {
        // sendEvent delivers at once, so a test can read the focus or the text right after press
        // returns.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&view(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&view(), &up);
    }

    QString focusedName() {
        // An empty name means either that nothing has the focus or that the focused item has no
        // object name.
        const QQuickItem *focused = view().activeFocusItem();
        return focused ? focused->objectName() : QString();
    }

    testing::ControllerRig rig;
    HomeScreenState home;
    // The router is built from home and so must be declared after it. The openers are optional
    // because they can be made only once SetUp has built the controller.
    DialogRouter router{home};
    std::optional<HomeScreenDialogs> openers;
};

TEST_F(SettingsDialogQmlTest, TabWalksTheSidebarAndEnterOpensAPageAtItsTop) {
    std::vector<SavedSourceRecord> records;
    // Ten sources make the page taller than its view; with too few, the scroll position could not
    // show a reset.
    for (int n = 0; n < 10; ++n)
        records.push_back(testing::savedRecord(QStringLiteral("src_%1").arg(n)));
    rig.controller().m_savedSourceRecords = records;
    openers->openPlaybackSettingsDialog();
    QQuickItem *first = shownVisualItem(QStringLiteral("settings_nav_sources"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_section_sources")), nullptr);

    // The focus is placed on the first entry by hand, so the walk does not depend on what the
    // window focuses when it opens.
    first->forceActiveFocus(Qt::TabFocusReason);
    const QStringList order = {"settings_nav_playback", "settings_nav_audio_subtitles", "settings_nav_appearance",
                               "settings_nav_about", "settings_nav_advanced"};
    for (const QString &next : order) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focusedName(), next);
    }

    auto *scroller = qobject_cast<QQuickItem *>(visual(QStringLiteral("settings_page_scroller")));
    ASSERT_NE(scroller, nullptr);
    ASSERT_GT(scroller->property("contentHeight").toDouble(), scroller->height()) << "the sources page scrolls";
    // Scrolls away from the top, so that the 0 expected after changing the page proves a reset.
    scroller->setProperty("contentY", 200);

    visual(QStringLiteral("settings_nav_playback"))->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_section_playback")), nullptr);
    EXPECT_EQ(scroller->property("contentY").toDouble(), 0);

    // Space must open a page just as Return does.
    visual(QStringLiteral("settings_nav_about"))->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_NE(shownVisualItem(QStringLiteral("settings_section_about")), nullptr);
}

TEST_F(SettingsDialogQmlTest, DoneClosesTheWindowAndAddXtreamOpensTheSignInOverTheHomeScreen) {
    openers->openPlaybackSettingsDialog();
    QQuickItem *add = shownVisualItem(QStringLiteral("settings_add_xtream_button"));
    ASSERT_NE(add, nullptr);
    // Calls the button's clicked signal directly, so this part does not depend on its position or
    // on pointer handling.
    QMetaObject::invokeMethod(add, "clicked");
    // The size is tested first, so back() is not called on an empty list. Exactly one open dialog,
    // the sign-in, means the settings window has already gone.
    ASSERT_TRUE(spinUntil([&] {
        const std::vector<int> ids = router.openDialogIds();
        return ids.size() == 1 && router.request(ids.back())->component == QStringLiteral("XtreamLoginDialog");
    }));
    EXPECT_EQ(router.openDialogIds().size(), 1u) << "the settings window closed first";
    router.closeTop();

    openers->openPlaybackSettingsDialog();
    QQuickItem *done = shownVisualItem(QStringLiteral("done_settings_dialog_button"));
    ASSERT_NE(done, nullptr);
    QMetaObject::invokeMethod(done, "clicked");
    EXPECT_TRUE(spinUntil([&] { return !router.isAnyOpen(); }));
}

TEST_F(SettingsDialogQmlTest, LettersTypedIntoAPinFieldNeverShow) {
    testing::arrangeParental(rig.controller(), {});
    openers->tapParentalStatus();
    QQuickItem *field = shownVisualItem(QStringLiteral("parental_current_pin_input"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); })) << "the PIN field takes focus";
    // Eleven keys hold nine digits. Dropping the letters leaves 123456789, and the field keeps the
    // first eight, so 12345678 is expected, shown as eight bullets.
    for (const char character : QByteArray("1a2b3456789"))
        press(QTest::asciiToKey(character), QString(QChar::fromLatin1(character)));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("12345678"));
    EXPECT_EQ(field->property("displayText").toString(), QString(8, QChar(0x2022)));

    // Return submits the field, and since the typed number is not the arranged PIN, the error text
    // must appear.
    press(Qt::Key_Return, QStringLiteral("\r"));
    QQuickItem *error = shownVisualItem(QStringLiteral("parental_pin_error_text"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->property("value").toString(), QStringLiteral("Incorrect PIN code. Please try again."));
}

// A failed PIN shows the error line above the buttons. The dialog keeps its top edge rather than centring itself
// again, so the fields stay where they were; whatever moves moves by the error line alone.
TEST_F(SettingsDialogQmlTest, ThePinDialogsKeepTheirTopEdgeWhenTheErrorLineShows) {
    struct Case {
        const char *name;
        testing::ParentalArrangement parental;
        const char *field;
    };
    // With the default arrangement the parental status opens the PIN dialog directly. With control
    // off and no PIN stored it opens the settings window, and the switch there leads to the
    // dialog.
    const Case cases[] = {
        {"unlocking", {}, "parental_current_pin_input"},
        {"setting a PIN from the settings", {.enabled = false, .storedPin = QString()}, "parental_new_pin_input"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testing::arrangeParental(rig.controller(), c.parental);
        openers->tapParentalStatus();
        if (!c.parental.enabled) {
            // The settings window opens instead: its switch asks for the new PIN.
            QQuickItem *enable = shownVisualItem(QStringLiteral("settings_parental_enable_switch"));
            ASSERT_NE(enable, nullptr);
            ASSERT_TRUE(waitForFrame());
            // mouseClick takes window coordinates, so the middle of the switch is mapped to the
            // scene. The frame awaited before it makes sure the switch has been laid out.
            QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier,
                              enable->mapToScene(QPointF(enable->width() / 2, enable->height() / 2)).toPoint());
        }
        QQuickItem *field = shownVisualItem(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
        // Neither dialog accepts these two digits, so submitting brings up the error banner.
        for (const char character : QByteArray("98"))
            press(QTest::asciiToKey(character), QString(QChar::fromLatin1(character)));
        // The close button sits in the header row at the dialog's top.
        QQuickItem *dialog = visual(QStringLiteral("parental_pin_close_button"));
        QQuickItem *submit = visual(QStringLiteral("parental_pin_submit_button"));
        ASSERT_TRUE(dialog && submit);
        // Positions are read after a rendered frame, when the layout has settled; the same wait
        // comes before the second reading.
        ASSERT_TRUE(waitForFrame());
        const double dialogTop = dialog->mapToScene(QPointF()).y();
        const double fieldTop = field->mapToScene(QPointF()).y();
        const double submitTop = submit->mapToScene(QPointF()).y();

        QMetaObject::invokeMethod(submit, "clicked");
        QQuickItem *error = shownVisualItem(QStringLiteral("parental_pin_error_banner"));
        ASSERT_NE(error, nullptr);
        ASSERT_TRUE(waitForFrame());
        EXPECT_EQ(dialog->mapToScene(QPointF()).y(), dialogTop);
        EXPECT_EQ(field->mapToScene(QPointF()).y(), fieldTop);
        // The banner pushes the buttons down by its own height and a gap of 12: a banner 20 high
        // would move the submit button by 32.
        EXPECT_EQ(submit->mapToScene(QPointF()).y(), submitTop + 12 + error->height());

        while (router.isAnyOpen())
            router.closeTop();
        // The next case looks for the same object names, so the old dialog must be gone first or
        // its items could be found instead.
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *close = visual(QStringLiteral("parental_pin_close_button"));
            return !close || !close->isVisible();
        }));
    }
}

// The PIN dialogs, reached and answered with the keyboard alone.
class PinDialogKeysQmlTest : public SettingsDialogQmlTest {
protected:
    // Presses Tab until the item of that name has the focus; false when the walk never reaches it.
    bool tabTo(const QString &name) {
        // The limit of 80 presses ends the walk when the item is not in the tab chain, so the test
        // fails instead of looping for ever.
        for (int i = 0; i < 80 && focusedName() != name; ++i)
            QTest::keyClick(&view(), Qt::Key_Tab);
        return focusedName() == name;
    }
    // Waits until the field of that name has the focus, as a dialog that has just opened gives it.
    bool focusedOnOpen(const char *field) {
        return spinUntil([&] { return focusedName() == QLatin1String(field); });
    }
    bool gone(const QString &name) {
        // An item counts as gone when it no longer exists or is still in the tree but hidden, as a
        // closing popup may be.
        return spinUntil([&] {
            QQuickItem *found = visual(name);
            return !found || !found->isVisible();
        });
    }
    bool pinDialogGone() { return gone(QStringLiteral("parental_pin_close_button")); }
    // Opens the settings window on its playback page and presses the key on the control of that name, reached by Tab.
    void openFromSettings(const char *control, Qt::Key key) {
        // An ASSERT that fails here leaves just this helper, not the test that called it; the
        // caller's next wait for focus then reports the failure.
        openers->openPlaybackSettingsDialog(SettingsSection::playback);
        ASSERT_NE(shownVisualItem(QLatin1String(control)), nullptr);
        ASSERT_TRUE(tabTo(QLatin1String(control)));
        QTest::keyClick(&view(), key);
    }
    // One key click per character, into the window's focused item.
    void type(const QString &text) {
        for (const QChar character : text)
            QTest::keyClick(&view(), character.toLatin1());
    }
    // A PIN dialog may lie over the settings window, so both are waited for. Otherwise the next
    // case could find controls of the window that is closing.
    void closeEverything() {
        while (router.isAnyOpen())
            router.closeTop();
        ASSERT_TRUE(pinDialogGone());
        ASSERT_TRUE(gone(QStringLiteral("settings_parental_controls_card")));
    }
};

// From the settings window's switch and buttons, with no pointer: a PIN is set, changed, then parental control
// is turned off with it. Tab reaches the confirmation field, and Enter there submits.
TEST_F(PinDialogKeysQmlTest, APinIsSetChangedAndRemovedWithTheKeysAlone) {
    testing::PlayerControllerPeer &controller = rig.controller();
    // Control is off and no PIN is stored, so the switch leads to the dialog that sets a new one.
    testing::arrangeParental(controller, {.enabled = false, .storedPin = QString()});
    openers->openPlaybackSettingsDialog(SettingsSection::playback);
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_parental_enable_switch")), nullptr);

    ASSERT_TRUE(tabTo(QStringLiteral("settings_parental_enable_switch")));
    QTest::keyClick(&view(), Qt::Key_Space);
    ASSERT_TRUE(focusedOnOpen("parental_new_pin_input"));
    type(QStringLiteral("2468"));
    // Two Tabs are needed because the first stops at the show/hide button beside the field.
    QTest::keyClick(&view(), Qt::Key_Tab);
    QTest::keyClick(&view(), Qt::Key_Tab);
    ASSERT_EQ(focusedName(), QStringLiteral("parental_confirm_pin_input"));
    type(QStringLiteral("2468"));
    QTest::keyClick(&view(), Qt::Key_Return);
    ASSERT_TRUE(pinDialogGone());
    EXPECT_TRUE(controller.isParentalControlActive());
    // Checking the PIN through the controller proves that the typed digits were stored, not just
    // that the dialog closed.
    EXPECT_TRUE(controller.verifyParentalPin(u"2468"));

    ASSERT_TRUE(tabTo(QStringLiteral("settings_parental_change_pin_button")));
    QTest::keyClick(&view(), Qt::Key_Return);
    ASSERT_TRUE(focusedOnOpen("parental_current_pin_input"));
    type(QStringLiteral("2468"));
    QTest::keyClick(&view(), Qt::Key_Return);
    // Other fields are still empty, so Return must neither submit the dialog nor move the focus.
    EXPECT_EQ(focusedName(), QStringLiteral("parental_current_pin_input")) << "Enter in the first field waits";
    QTest::keyClick(&view(), Qt::Key_Tab);
    QTest::keyClick(&view(), Qt::Key_Tab);
    ASSERT_EQ(focusedName(), QStringLiteral("parental_new_pin_input"));
    type(QStringLiteral("1357"));
    QTest::keyClick(&view(), Qt::Key_Tab);
    QTest::keyClick(&view(), Qt::Key_Tab);
    ASSERT_EQ(focusedName(), QStringLiteral("parental_confirm_pin_input"));
    type(QStringLiteral("1357"));
    // The keypad's Enter is a different key code from Return and must submit as well.
    QTest::keyClick(&view(), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(pinDialogGone());
    EXPECT_TRUE(controller.verifyParentalPin(u"1357"));

    // The switch is now on, so Space asks to turn control off, and the dialog wants the current
    // PIN, which is the changed one.
    ASSERT_TRUE(tabTo(QStringLiteral("settings_parental_enable_switch")));
    QTest::keyClick(&view(), Qt::Key_Space);
    ASSERT_TRUE(focusedOnOpen("parental_current_pin_input"));
    type(QStringLiteral("1357"));
    QTest::keyClick(&view(), Qt::Key_Return);
    ASSERT_TRUE(pinDialogGone());
    EXPECT_FALSE(controller.isParentalControlActive());
}

// In every PIN dialog Tab walks the close button, the fields each with its show/hide button, Cancel and the submit
// button, and round again, starting from the field that has the focus on opening; Shift+Tab walks back. Each step
// but the one round goes on in reading order: down the dialog, or along a line to the right (left in Arabic).
TEST_F(PinDialogKeysQmlTest, TabWalksEveryPinDialogInReadingOrder) {
    const QStringList current{"parental_current_pin_input", "parental_current_pin_input_visibility"};
    const QStringList fresh{"parental_new_pin_input", "parental_new_pin_input_visibility", "parental_confirm_pin_input",
                            "parental_confirm_pin_input_visibility"};
    // The close button stands last although it is at the top of the dialog, because the walk
    // starts at the first field and reaches the header only after the submit button.
    const QStringList buttons{"parental_pin_cancel_button", "parental_pin_submit_button", "parental_pin_close_button"};
    struct Case {
        const char *name;
        // Kept as a function because each case must arrange its parental state right before
        // opening, after the case before it has been closed.
        std::function<void()> open;
        QStringList walk; // from the field that has the focus on opening
    };
    const Case cases[] = {
        {"set",
         [this] {
             // Setting a PIN asks for no current one, so its walk has the four stops of the new
             // fields and the three buttons, seven in all; changing one has nine.
             testing::arrangeParental(rig.controller(), {.enabled = false, .storedPin = QString()});
             openFromSettings("settings_parental_enable_switch", Qt::Key_Space);
         },
         fresh + buttons},
        {"change",
         [this] {
             testing::arrangeParental(rig.controller(), {});
             openFromSettings("settings_parental_change_pin_button", Qt::Key_Return);
         },
         current + fresh + buttons},
        {"remove",
         [this] {
             testing::arrangeParental(rig.controller(), {});
             openFromSettings("settings_parental_enable_switch", Qt::Key_Space);
         },
         current + buttons},
        {"unlock",
         [this] {
             testing::arrangeParental(rig.controller(), {});
             openers->tapParentalStatus();
         },
         current + buttons},
        {"category lock",
         [this] {
             testing::arrangeParental(rig.controller(), {});
             // Locking the category makes selecting it ask for the PIN.
             rig.controller().m_lockedCategoryKeys.insert(
                 PlayerController::categoryLockKey(ContentSection::liveTv, u"Sports"));
             openers->selectCategory(QStringLiteral("Sports"));
         },
         current + buttons},
    };
    // Gives the playlist a channel in Sports, so the category selected by the last case exists.
    rig.controller()._applyLoadedPlaylist(
        testing::DocumentBuilder().channel(QStringLiteral("ch_1"), QStringLiteral("Sports")).build(), false, false,
        false);
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        const bool rtl = language == QLocale::Arabic;
        // The language is switched while no dialog is open; each case then opens its dialog in the
        // new language and direction.
        services().l10n().setLocale(QLocale(language));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (rtl ? " in Arabic" : " in English"));
            c.open();
            // The temporary byte array lives until the end of the whole expression, so the pointer
            // stays valid while focusedOnOpen waits.
            ASSERT_TRUE(focusedOnOpen(c.walk.front().toLatin1().constData()));
            ASSERT_TRUE(waitForFrame());
            QStringList forward{focusedName()};
            // As many presses as the walk has stops, so the last one comes back to the starting
            // field.
            for (qsizetype i = 0; i < c.walk.size(); ++i) {
                const QQuickItem *from = view().activeFocusItem();
                QTest::keyClick(&view(), Qt::Key_Tab);
                const QQuickItem *to = view().activeFocusItem();
                ASSERT_TRUE(from && to);
                forward << focusedName();
                // From the end of the dialog round to its start.
                if (focusedName() == QStringLiteral("parental_pin_close_button")) continue;
                const QRectF a = from->mapRectToScene(QRectF(0, 0, from->width(), from->height()));
                const QRectF b = to->mapRectToScene(QRectF(0, 0, to->width(), to->height()));
                // Two items share a line when their vertical extents overlap: 100 to 140 and 110
                // to 130 do, while 100 to 140 and 140 to 180 only touch and count as separate
                // lines.
                const bool sameLine = b.top() < a.bottom() && a.top() < b.bottom();
                if (sameLine) {
                    // Half a pixel of tolerance allows for fractional layout positions. If the
                    // item left ends at 300 in English, the next one must start at 299.5 or later;
                    // in Arabic the comparison is mirrored.
                    EXPECT_TRUE(rtl ? b.right() <= a.left() + 0.5 : b.left() >= a.right() - 0.5)
                        << forward.join(u' ').toStdString();
                } else {
                    EXPECT_GE(b.top(), a.bottom() - 0.5) << forward.join(u' ').toStdString();
                }
            }
            // The starting field is expected at both ends, since the walk has gone full circle.
            EXPECT_EQ(forward, c.walk + QStringList{c.walk.front()});
            QStringList backward{focusedName()};
            for (qsizetype i = 0; i < c.walk.size(); ++i) {
                QTest::keyClick(&view(), Qt::Key_Tab, Qt::ShiftModifier);
                // Prepending turns the backward walk round. From A in a walk A B C the presses
                // reach C, B and A, and the list becomes A B C A, the same as the forward one.
                backward.prepend(focusedName());
            }
            EXPECT_EQ(backward, forward);
            closeEverything();
        }
    }
}

// Needs neither controller nor router, because its test loads the controls on their own.
class SettingsControlsQmlTest : public testing::NimbralQmlFixture {};

TEST_F(SettingsControlsQmlTest, ADisabledDropdownDoesNotOpen) {
    // The two rows differ in their enabled state, so the second shows that the click itself works
    // and the first stays closed because it is disabled.
    ASSERT_TRUE(loadNimbral(R"(
Column {
    width: 600
    SettingsDropdownRow {
        width: parent.width
        enabled: false
        title: "Subtitle language"
        entries: [{ value: "en", label: "English" }, { value: "fr", label: "French" }]
        currentValue: "en"
        dropdownKey: "disabled_dropdown"
    }
    SettingsDropdownRow {
        width: parent.width
        title: "Audio language"
        entries: [{ value: "en", label: "English" }, { value: "fr", label: "French" }]
        currentValue: "fr"
        dropdownKey: "enabled_dropdown"
    }
})",
                            QSize(640, 300)));
    ASSERT_TRUE(waitForFrame());
    // Clicks the middle of the dropdown and returns whether its popup is visible. A missing item
    // or popup gives an invalid QVariant, which equals neither true nor false, so the comparison
    // fails. The check inside is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    auto clickOn = [this](const QString &key) {
        QQuickItem *box = item(key);
        EXPECT_NE(box, nullptr) << key.toStdString();
        if (!box) return QVariant();
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier,
                          box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint());
        QObject *popup = box->property("popup").value<QObject *>();
        return popup ? popup->property("visible") : QVariant();
    };
    EXPECT_EQ(clickOn(QStringLiteral("disabled_dropdown")), QVariant(false));
    // The dimming sits on an ancestor three levels above the named box, so this line depends on
    // how the row is nested and must follow any change there.
    EXPECT_EQ(item(QStringLiteral("disabled_dropdown"))->parentItem()->parentItem()->parentItem()->opacity(), 0.5);
    EXPECT_EQ(clickOn(QStringLiteral("enabled_dropdown")), QVariant(true)) << "the same row enabled opens";
}

} // namespace
} // namespace nimbral
