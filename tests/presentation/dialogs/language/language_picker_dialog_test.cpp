/*
 * Opens the real language picker in QML and works it with keys and the mouse, while a controller
 * from the test rig holds the language. The open helper must run first in a test: it sets the
 * starting language, loads the page and waits until the matching tile has focus. Choosing a tile
 * goes through the view model to the controller, and the dialog's result lands in closes. Tiles
 * are found by object names that end in their language code.
 */
#include "presentation/dialogs/language/language_picker_view_model.h"

#include "presentation/nimbral_qml_fixture.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/qml/item_keys.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

// The page takes its view model as a required property, so the load call has to supply it. The
// alias lets the test reach the dialog and call open on it.
const QByteArray kLanguagePickerPage = R"(
import QtQuick
import Nimbral
Item {
    id: page
    required property LanguagePickerViewModel dialogModel
    property alias dialog: dialog
    LanguagePickerDialog {
        id: dialog
        model: page.dialogModel
    }
}
)";

class LanguagePickerDialogTest : public testing::NimbralQmlFixture {
protected:
    // The view model goes between the two fixture steps: the loaded page holds a raw pointer to
    // it, and it was itself built with the l10n from services().
    void TearDown() override {
        testing::QmlFixture::TearDown();
        m_viewModel.reset();
        NimbralQmlFixture::TearDown();
    }

    // A failed ASSERT in here returns from this helper only, and the calling test carries on.
    void open(const QString &language) {
        controller = &rig.build();
        testing::runTask(controller->setUiLanguage(language));
        L10nBridge &l10n = services().l10n();
        l10n.setLocale(controller->uiLocale());
        // Passes later language changes on to the texts, as the setLocale call above covers just
        // the starting language.
        QObject::connect(&controller->localeNotifier(), &LocaleNotifier::valueChanged, &l10n,
                         [this, &l10n] { l10n.setLocale(controller->uiLocale()); });
        m_viewModel =
            std::make_unique<LanguagePickerViewModel>(*controller, l10n, [this](QVariant result) { closes << result; });
        QQuickItem *root =
            load(kLanguagePickerPage, QSize(900, 560), {{"dialogModel", QVariant::fromValue(m_viewModel.get())}});
        ASSERT_TRUE(root);
        QMetaObject::invokeMethod(root->property("dialog").value<QObject *>(), "open");
        // Focus may arrive some time after open returns, and key presses go to the focused item,
        // so tests must not go on before this.
        ASSERT_TRUE(QTest::qWaitFor([&] { return focusedCode() == language; }, nimbral::testing::kPatientWaitMs))
            << focusedCode().toStdString();
    }

    // Walks up from the focused item, because focus may sit on a child of the tile. The prefix
    // "language_option_" is 16 characters long, so "language_option_fr" gives "fr"; with no tile
    // above the focus the result is empty.
    QString focusedCode() {
        for (QQuickItem *item = view().activeFocusItem(); item; item = item->parentItem())
            if (item->objectName().startsWith(u"language_option_")) return item->objectName().mid(16);
        return {};
    }

    void press(Qt::Key key, bool autoRepeat = false) {
        QQuickItem *focused = view().activeFocusItem();
        ASSERT_TRUE(focused);
        testing::sendKeyTo(focused, key, {}, Qt::NoModifier, autoRepeat);
    }

    // Whether the tile sits wholly inside the scrolled list once its scroll has settled.
    bool settlesInView(const QString &code) {
        QQuickItem *list = visualItem(QStringLiteral("language_picker_scroll_view"));
        QQuickItem *tile = visualItem(QStringLiteral("language_option_") + code);
        return QTest::qWaitFor(
            [&] {
                // The position is relative to the list, so it changes as the list scrolls. In a
                // list 400 high, a tile 60 high fits from 0 to 340. The moving check keeps a tile
                // that is just passing through from counting.
                const QPointF top = tile->mapToItem(list, QPointF(0, 0));
                return top.y() >= 0 && top.y() + tile->height() <= list->height() && !list->property("moving").toBool();
            },
            nimbral::testing::kPatientWaitMs);
    }

    testing::ControllerRig rig;
    // Null until open builds the controller.
    testing::PlayerControllerPeer *controller = nullptr;
    std::unique_ptr<LanguagePickerViewModel> m_viewModel;
    // One entry per close. Closing without a choice adds an empty QVariant, so an empty list means
    // that the dialog has not closed.
    QVariantList closes;
};

TEST_F(LanguagePickerDialogTest, OpeningInArabicFocusesTheCheckedArabicTileAndMirrorsTheHeader) {
    open(QStringLiteral("ar"));
    QQuickItem *check = visualItem(QStringLiteral("language_option_check_ar"));
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isVisible());
    EXPECT_FALSE(visualItem(QStringLiteral("language_option_check_en")));
    EXPECT_TRUE(settlesInView(QStringLiteral("ar")));
    QQuickItem *close = visualItem(QStringLiteral("language_picker_close_button"));
    QQuickItem *english = visualItem(QStringLiteral("language_option_en"));
    ASSERT_TRUE(close && english);
    EXPECT_LT(close->mapToScene(QPointF(0, 0)).x(), english->mapToScene(QPointF(english->width() / 2, 0)).x())
        << "the close button sits at the start of a right-to-left header";
}

TEST_F(LanguagePickerDialogTest, ArrowsHomeAndEndWalkTheTilesAndHeldDownCyclesThroughAllNine) {
    open(QStringLiteral("ar"));
    // Arabic is the last tile, so Down wraps round to English, the first, and Up wraps back.
    press(Qt::Key_Down);
    EXPECT_EQ(focusedCode(), "en");
    press(Qt::Key_Up);
    EXPECT_EQ(focusedCode(), "ar");

    QStringList visited;
    for (int i = 0; i < 9; ++i) {
        // The first press is a fresh one and the other eight are auto-repeats, like a key held
        // down. Nine steps from Arabic visit all the tiles and end on Arabic again.
        press(Qt::Key_Down, i > 0);
        visited << focusedCode();
    }
    EXPECT_EQ(visited.join(u' '), "en fr es de tr it nl pt ar");

    press(Qt::Key_Home);
    EXPECT_EQ(focusedCode(), "en");
    EXPECT_TRUE(settlesInView(QStringLiteral("en")));
    press(Qt::Key_End);
    EXPECT_EQ(focusedCode(), "ar");
    EXPECT_TRUE(settlesInView(QStringLiteral("ar")));
    EXPECT_TRUE(closes.isEmpty());
}

TEST_F(LanguagePickerDialogTest, EnterOnATileSwitchesTheLanguageAndClosesWithItsCode) {
    open(QStringLiteral("en"));
    press(Qt::Key_Down);
    ASSERT_EQ(focusedCode(), "fr");
    // Sent by itself with no press before it, as happens when the key that opened the dialog is
    // let go inside it.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(view().activeFocusItem(), &release);
    EXPECT_TRUE(closes.isEmpty()) << "a key-up does nothing";

    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closes.isEmpty(); }, nimbral::testing::kPatientWaitMs));
    EXPECT_EQ(closes, QVariantList{QVariant(QStringLiteral("fr"))});
    EXPECT_EQ(controller->uiLocale().language(), QLocale::French);
}

TEST_F(LanguagePickerDialogTest, EscapeClosesWithoutAResultOrAChange) {
    open(QStringLiteral("de"));
    press(Qt::Key_Escape);
    EXPECT_EQ(closes, QVariantList{QVariant()});
    EXPECT_EQ(controller->uiLocale().language(), QLocale::German);
}

TEST_F(LanguagePickerDialogTest, AClickOnATileChoosesIt) {
    open(QStringLiteral("en"));
    QQuickItem *dutch = visualItem(QStringLiteral("language_option_nl"));
    ASSERT_TRUE(dutch);
    // Focusing the tile scrolls it into the list. The click goes to a point in the window, so the
    // scroll must have settled before that point is worked out, or it could land on another tile.
    dutch->forceActiveFocus();
    ASSERT_TRUE(settlesInView(QStringLiteral("nl")));
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier,
                      dutch->mapToScene(QPointF(dutch->width() / 2, dutch->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closes.isEmpty(); }, nimbral::testing::kPatientWaitMs));
    EXPECT_EQ(closes, QVariantList{QVariant(QStringLiteral("nl"))});
}

} // namespace
} // namespace nimbral
