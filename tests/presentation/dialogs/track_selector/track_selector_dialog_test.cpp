/*
 * Runs the track selector dialog in a real QML window and checks what a user can do and see there.
 * Each test opens the dialog over a view model, finds items by name, then sends mouse or key
 * events or measures the items in scene coordinates. Choices and close requests come back through
 * two callbacks, which the fixture records. The geometry tests cover the list limit, a very long
 * badge and the mirrored layout.
 */
#include "presentation/dialogs/track_selector/track_selector_view_model.h"

#include "l10n/app_localizations_delegate.h"
#include "presentation/nimbral_qml_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

// The view model is a required property, so it has to be handed over while the page is created.
// The alias lets the fixture reach the dialog from the root item and open it.
const QByteArray kTrackSelectorPage = R"(
import QtQuick
import Nimbral
Item {
    id: page
    required property TrackSelectorViewModel dialogModel
    property alias dialog: dialog
    TrackSelectorDialog {
        id: dialog
        model: page.dialogModel
    }
}
)";

// Owns the view model the page points at and keeps what its callbacks report: the ids of chosen
// tracks in order and the number of close requests.
class TrackSelectorDialogTest : public testing::NimbralQmlFixture {
protected:
    // The loaded page holds a plain pointer to the view model, so the QML base step runs before
    // m_vm is dropped. The Nimbral part of the teardown comes last.
    void TearDown() override {
        testing::QmlFixture::TearDown();
        m_vm.reset();
        NimbralQmlFixture::TearDown();
    }

    // Shows the dialog for the given tracks and returns once a frame has passed. The two heading
    // texts are fixed and do not follow the length of the list. It returns nothing because
    // ASSERT_TRUE can only be used in a void function.
    void open(QList<MediaTrackInfo> tracks, std::optional<MediaTrackInfo> selected) {
        // Static, because the view model receives it by reference and each test makes a new view
        // model.
        static const auto english = lookupAppLocalizations(QLocale(QLocale::English));
        TrackSelectorRequest request{QStringLiteral("Select Audio Track"),
                                     QStringLiteral("Tracks (3 available)"),
                                     0,
                                     std::move(tracks),
                                     std::move(selected),
                                     [this](const MediaTrackInfo &t) { chosen << t.id(); }};
        m_vm = std::make_unique<TrackSelectorViewModel>(
            std::move(request), [this] { ++closes; }, *english);
        QQuickItem *root =
            load(kTrackSelectorPage, QSize(900, 700), {{"dialogModel", QVariant::fromValue(m_vm.get())}});
        ASSERT_TRUE(root);
        // The dialog's open is a QML method, so it is called by name through the meta-object. The
        // wait after it gives the rows time to be created and laid out before a test looks for
        // them.
        QMetaObject::invokeMethod(root->property("dialog").value<QObject *>(), "open");
        waitForFrame();
    }

    // Clicks the middle of the item through the window, not the item itself, so an item lying on
    // top would take the click. For an item 200 by 40 the point is (100, 20) from its own corner,
    // mapped to the scene.
    void click(QQuickItem *target) {
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    std::unique_ptr<TrackSelectorViewModel> m_vm;
    QStringList chosen;
    int closes = 0;
};

// A click on the row that is already selected is a choice like any other: it reports its id and
// closes once.
TEST_F(TrackSelectorDialogTest, ChoosingTheSelectedRowStillReportsItAndCloses) {
    const MediaTrackInfo first(QStringLiteral("1"), QStringLiteral("Main"), QStringLiteral("en"));
    open({first, MediaTrackInfo(QStringLiteral("2"), QStringLiteral("Commentary"), QStringLiteral("fr"))}, first);
    QQuickItem *row = visualItem(QStringLiteral("track_selector_row_0"));
    ASSERT_TRUE(row);
    // Two rows fit into the dialog, so the list has nothing to scroll.
    EXPECT_FALSE(item(QStringLiteral("track_selector_list"))->property("interactive").toBool());
    click(row);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("1")});
    EXPECT_EQ(closes, 1);
}

TEST_F(TrackSelectorDialogTest, KeyActivationChoosesAndCloses) {
    open({MediaTrackInfo(QStringLiteral("1"), QStringLiteral("Main"), QStringLiteral("en")),
          MediaTrackInfo(QStringLiteral("2"), QStringLiteral("Commentary"), QStringLiteral("fr"))},
         std::nullopt);
    QQuickItem *second = visualItem(QStringLiteral("track_selector_row_1"));
    ASSERT_TRUE(second);
    // The key event goes to the window, which passes it to the item with active focus; without
    // this line Return would not reach the second row.
    second->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&view(), Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("2")});
    EXPECT_EQ(closes, 1);
}

// Twenty rows are more than the dialog shows at once, so the list stops growing and becomes
// scrollable. Closing by the button must leave the record of choices empty.
TEST_F(TrackSelectorDialogTest, TheCloseButtonClosesWithoutAChoiceAndTheListGrowsToTheLimit) {
    QList<MediaTrackInfo> many;
    for (int i = 0; i < 20; ++i)
        many << MediaTrackInfo(QString::number(i), QStringLiteral("Track %1").arg(i), QStringLiteral("en"));
    open(many, std::nullopt);
    QQuickItem *list = item(QStringLiteral("track_selector_list"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->property("interactive").toBool());
    // The bottom of the list may lie at most 460 below the top of the close button. With the
    // button at y 30, the list has to end at 490 or higher up.
    EXPECT_LE(list->mapToScene(QPointF(0, list->height())).y(),
              item(QStringLiteral("track_selector_close_button"))->mapToScene({}).y() + 460);
    click(item(QStringLiteral("track_selector_close_button")));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(closes, 1);
}

// A file names its languages as it likes (the reader keeps 300 units): in wide letters such a badge is cut to its
// share of the row, and the label, which names the language too, keeps its place and most of the row.
TEST_F(TrackSelectorDialogTest, ALongLanguageBadgeIsCutAndTheLabelKeepsItsPlace) {
    open({MediaTrackInfo(QStringLiteral("1"), QStringLiteral("Main"), QStringLiteral("en")),
          MediaTrackInfo(QStringLiteral("2"), QStringLiteral("Commentary"), QString(300, u'W'))},
         std::nullopt);
    // The first row, with its short code, is the yardstick for where a label starts when the badge
    // needs little room.
    QQuickItem *shortRow = visualItem(QStringLiteral("track_selector_row_0"));
    QQuickItem *longRow = visualItem(QStringLiteral("track_selector_row_1"));
    QQuickItem *shortBadge = visualItem(QStringLiteral("track_selector_badge_0"));
    QQuickItem *longBadge = visualItem(QStringLiteral("track_selector_badge_1"));
    ASSERT_TRUE(shortRow && longRow && shortBadge && longBadge);
    // Scene coordinates make items with different parents comparable.
    const auto rectOf = [](QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    QQuickItem *shortLabel = visualItem(QStringLiteral("track_selector_label_0"));
    QQuickItem *longLabel = visualItem(QStringLiteral("track_selector_label_1"));
    ASSERT_TRUE(shortLabel && longLabel);

    EXPECT_FALSE(shortBadge->property("truncated").toBool()) << "a real code reads whole";
    // The named item is the text that gets cut; its parent is the badge's outer box, and the
    // measurements below use that box.
    EXPECT_TRUE(longBadge->property("truncated").toBool());
    EXPECT_TRUE(rectOf(longRow).contains(rectOf(longBadge->parentItem()))) << "the badge stays inside its row";
    // In a row 600 wide the badge may take up to 200, and the label further down must get at least
    // 300.
    EXPECT_LE(rectOf(longBadge->parentItem()).width(), rectOf(longRow).width() / 3);
    EXPECT_EQ(rectOf(longLabel).left(), rectOf(shortLabel).left());
    EXPECT_GE(longLabel->width(), longRow->width() / 2) << "the label keeps most of the row";
    EXPECT_LE(rectOf(longLabel).right(), rectOf(longBadge->parentItem()).left());
}

// The dialog opens over the window's content, outside its mirroring: in Arabic it mirrors itself, icon and heading
// at the right with the close button at the left, each row's mark at the right and its badge at the left.
TEST_F(TrackSelectorDialogTest, HeaderAndRowsRunInTheLanguagesDirection) {
    // The dialog is opened once in English and stays open while the language changes below it.
    open({MediaTrackInfo(QStringLiteral("1"), QStringLiteral("Main"), QStringLiteral("en"))}, std::nullopt);
    const auto rectOf = [](QQuickItem *item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };

    struct Case {
        QLocale::Language language;
        bool rightToLeft;
    };
    // Arabic stands between two left-to-right languages, so the layout has to mirror and then turn
    // back.
    for (const Case &c : {Case{QLocale::English, false}, Case{QLocale::Arabic, true}, Case{QLocale::French, false}}) {
        SCOPED_TRACE(QLocale::languageToString(c.language).toStdString());
        services().l10n().setLocale(QLocale(c.language));
        ASSERT_TRUE(waitForFrame());
        // A language change rebuilds the rows.
        QQuickItem *closeButton = visualItem(QStringLiteral("track_selector_close_button"));
        QQuickItem *label = visualItem(QStringLiteral("track_selector_label_0"));
        QQuickItem *badge = visualItem(QStringLiteral("track_selector_badge_0"));
        ASSERT_TRUE(closeButton && label && badge);
        QQuickItem *header = closeButton->parentItem();
        QQuickItem *rowContent = label->parentItem();
        // The icon and heading are picked by their place among the children, so a header with
        // another number of items stops the test here. The order of child items is that of their
        // declaration and stays the same when the layout is mirrored.
        ASSERT_EQ(header->childItems().size(), 3);
        QQuickItem *icon = header->childItems().at(0);
        QQuickItem *heading = header->childItems().at(1);
        QQuickItem *radio = rowContent->childItems().at(0);
        // The first item meets the second on the side the language reads towards.
        const auto readsBefore = [&](QQuickItem *first, QQuickItem *second) {
            const QRectF a = rectOf(first);
            const QRectF b = rectOf(second);
            // Half a pixel of slack absorbs rounding. Left to right, a first item ending at 40
            // comes before one starting at 48; mirrored, a first item starting at 848 comes before
            // one ending at 840.
            return c.rightToLeft ? a.left() >= b.right() - 0.5 : a.right() <= b.left() + 0.5;
        };
        // The leading edge in reading direction: the right side in Arabic, the left side
        // otherwise.
        const auto startOf = [&](QQuickItem *item) {
            return c.rightToLeft ? rectOf(item).right() : rectOf(item).left();
        };
        EXPECT_TRUE(readsBefore(icon, heading));
        EXPECT_TRUE(readsBefore(heading, closeButton));
        EXPECT_TRUE(readsBefore(radio, label));
        EXPECT_TRUE(readsBefore(label, badge->parentItem()));
        // The order alone would also hold for a group pushed away from the edge, so the leading
        // edges of the header and the row are compared too.
        EXPECT_NEAR(startOf(icon), startOf(header), 0.5) << "the icon leads the header";
        EXPECT_NEAR(startOf(radio), startOf(rowContent), 0.5) << "the mark leads its row";
    }
}
} // namespace
} // namespace nimbral
