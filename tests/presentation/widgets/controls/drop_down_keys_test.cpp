#include "presentation/nimbral_qml_fixture.h"

#include <QTest>

namespace nimbral {
namespace {

// A text field that holds the focus and the three kinds of drop-down, each counting what it reports.
const QByteArray kPage = R"(
Column {
    spacing: 12
    padding: 12

    TextInput {
        objectName: "field"
        width: 200
        height: 24
        text: "typed"
    }
    ThemeComboBox {
        objectName: "sort"
        property int picked: -1
        model: ["Default", "Title", "Rating"]
        onChosen: index => picked = index
    }
    SeasonDropdown {
        property int picked: -1
        model: ["Season 1", "Season 2", "Season 3"]
        onSeasonChosen: index => picked = index
    }
    SettingsComboBox {
        objectName: "setting"
        property int picked: -1
        width: 200
        model: [{ value: "a", label: "Automatic" }, { value: "b", label: "Light" }, { value: "c", label: "Dark" }]
        onActivated: index => picked = index
    }
}
)";

class DropDownKeysTest : public testing::NimbralQmlFixture {
protected:
    void click(QQuickItem *target) {
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    bool popupShown(QQuickItem *box) const {
        auto *popup = box->property("popup").value<QObject *>();
        return popup && popup->property("opened").toBool();
    }
};

// A list opened with the pointer, while a text field holds the focus, takes the arrows, Enter and Escape as one
// opened from the keyboard does, and the field has the focus again once the list has closed.
TEST_F(DropDownKeysTest, AListOpenedWithThePointerTakesTheKeysAndGivesTheFocusBack) {
    ASSERT_TRUE(loadNimbral(kPage, QSize(420, 520)));
    QQuickItem *field = item("field");
    ASSERT_TRUE(field);
    for (const char *name : {"sort", "series_season_dropdown", "setting"}) {
        SCOPED_TRACE(name);
        QQuickItem *box = item(QString::fromLatin1(name));
        ASSERT_TRUE(box);

        click(field);
        ASSERT_EQ(view().activeFocusItem(), field);
        click(box);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupShown(box); }, nimbral::testing::kPatientWaitMs));
        QTest::keyClick(&view(), Qt::Key_Down);
        QTest::keyClick(&view(), Qt::Key_Down);
        QTest::keyClick(&view(), Qt::Key_Up);
        QTest::keyClick(&view(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popupShown(box); }, nimbral::testing::kPatientWaitMs));
        EXPECT_EQ(box->property("picked").toInt(), 1);
        EXPECT_EQ(field->property("text").toString(), "typed");
        EXPECT_EQ(view().activeFocusItem(), field);

        click(box);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupShown(box); }, nimbral::testing::kPatientWaitMs));
        QTest::keyClick(&view(), Qt::Key_Down);
        QTest::keyClick(&view(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popupShown(box); }, nimbral::testing::kPatientWaitMs));
        EXPECT_EQ(box->property("picked").toInt(), 1);
        EXPECT_EQ(view().activeFocusItem(), field);
    }
}

// Opened from the keyboard, the list still chooses with Enter, and the box keeps the focus it had, and with it
// the focus ring that Tab gave it.
TEST_F(DropDownKeysTest, AListOpenedWithTheKeyboardChoosesAndLeavesTheFocusAndItsRingOnItsBox) {
    ASSERT_TRUE(loadNimbral(kPage, QSize(420, 520)));
    QQuickItem *field = item("field");
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    for (const char *name : {"sort", "series_season_dropdown", "setting"}) {
        SCOPED_TRACE(name);
        QQuickItem *box = item(QString::fromLatin1(name));
        ASSERT_TRUE(box);
        QTest::keyClick(&view(), Qt::Key_Tab);
        ASSERT_EQ(view().activeFocusItem(), box);
        ASSERT_TRUE(box->property("visualFocus").toBool());
        QTest::keyClick(&view(), Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return popupShown(box); }, nimbral::testing::kPatientWaitMs));
        QTest::keyClick(&view(), Qt::Key_Down);
        QTest::keyClick(&view(), Qt::Key_Down);
        QTest::keyClick(&view(), Qt::Key_Enter);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popupShown(box); }, nimbral::testing::kPatientWaitMs));
        EXPECT_EQ(box->property("picked").toInt(), 2);
        EXPECT_EQ(view().activeFocusItem(), box);
        EXPECT_TRUE(box->property("visualFocus").toBool());
    }
}

} // namespace
} // namespace nimbral
