#include "core/async/run_detached.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "support/controller/controller_rig.h"
#include "support/controller/parental_arrangement.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/run_task.h"

#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::spinUntil;

// The settings window and the PIN dialog in a window, opened by the home screen's openers.
class SettingsDialogQmlTest : public testing::NimbralQmlFixture {
protected:
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        rig.build();
        openers.emplace(rig.controller(), home, router, services().l10n(), *rig.timers);
        ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                         "DialogHost { router: parent.router } }",
                         QSize(1280, 900), {{"router", QVariant::fromValue(&router)}}));
    }

    void TearDown() override {
        while (router.isAnyOpen())
            router.closeTop();
        testing::QmlFixture::TearDown();
        openers.reset();
        NimbralQmlFixture::TearDown();
    }

    // Popups live in the window's overlay: the walk covers every visual child.
    QQuickItem *visual(const QString &objectName, QQuickItem *from = nullptr) {
        if (!from) from = view().contentItem();
        if (from->objectName() == objectName) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = visual(objectName, child)) return found;
        return nullptr;
    }

    // Keys go to the window object itself, so a neighbouring test window cannot take them.
    void press(Qt::Key key, const QString &text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&view(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&view(), &up);
    }

    QString focusedName() {
        const QQuickItem *focused = view().activeFocusItem();
        return focused ? focused->objectName() : QString();
    }

    testing::ControllerRig rig;
    HomeScreenState home;
    DialogRouter router{home};
    std::optional<HomeScreenDialogs> openers;
};

TEST_F(SettingsDialogQmlTest, TabWalksTheSidebarAndEnterOpensAPageAtItsTop) {
    std::vector<SavedSourceRecord> records;
    for (int n = 0; n < 10; ++n)
        records.push_back(testing::savedRecord(QStringLiteral("src_%1").arg(n)));
    rig.controller().m_savedSourceRecords = records;
    openers->openPlaybackSettingsDialog();
    QQuickItem *first = shownVisualItem(QStringLiteral("settings_nav_sources"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_section_sources")), nullptr);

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
    scroller->setProperty("contentY", 200);

    visual(QStringLiteral("settings_nav_playback"))->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_section_playback")), nullptr);
    EXPECT_EQ(scroller->property("contentY").toDouble(), 0);

    visual(QStringLiteral("settings_nav_about"))->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_NE(shownVisualItem(QStringLiteral("settings_section_about")), nullptr);
}

TEST_F(SettingsDialogQmlTest, DoneClosesTheWindowAndAddXtreamOpensTheSignInOverTheHomeScreen) {
    openers->openPlaybackSettingsDialog();
    QQuickItem *add = shownVisualItem(QStringLiteral("settings_add_xtream_button"));
    ASSERT_NE(add, nullptr);
    QMetaObject::invokeMethod(add, "clicked");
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
    for (const char character : QByteArray("1a2b3456789"))
        press(QTest::asciiToKey(character), QString(QChar::fromLatin1(character)));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("12345678"));
    EXPECT_EQ(field->property("displayText").toString(), QString(8, QChar(0x2022)));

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
            QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier,
                              enable->mapToScene(QPointF(enable->width() / 2, enable->height() / 2)).toPoint());
        }
        QQuickItem *field = shownVisualItem(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(spinUntil([&] { return field->hasActiveFocus(); }));
        for (const char character : QByteArray("98"))
            press(QTest::asciiToKey(character), QString(QChar::fromLatin1(character)));
        // The close button sits in the header row at the dialog's top.
        QQuickItem *dialog = visual(QStringLiteral("parental_pin_close_button"));
        QQuickItem *submit = visual(QStringLiteral("parental_pin_submit_button"));
        ASSERT_TRUE(dialog && submit);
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
        EXPECT_EQ(submit->mapToScene(QPointF()).y(), submitTop + 12 + error->height());

        while (router.isAnyOpen())
            router.closeTop();
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *close = visual(QStringLiteral("parental_pin_close_button"));
            return !close || !close->isVisible();
        }));
    }
}

class SettingsControlsQmlTest : public testing::NimbralQmlFixture {};

TEST_F(SettingsControlsQmlTest, ADisabledDropdownDoesNotOpen) {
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
    EXPECT_EQ(item(QStringLiteral("disabled_dropdown"))->parentItem()->parentItem()->parentItem()->opacity(), 0.5);
    EXPECT_EQ(clickOn(QStringLiteral("enabled_dropdown")), QVariant(true)) << "the same row enabled opens";
}

} // namespace
} // namespace nimbral
