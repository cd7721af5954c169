/*
 * Checks the themed buttons in a live QML scene: their marker properties, keyboard activation,
 * focus ring and hover colours. Each test loads the same column of buttons and finds them by
 * objectName. Input is sent as real key and mouse events to the view, and the painted colours are
 * compared with what colorsFor returns for the same state, so the palette itself isn't repeated
 * here.
 */
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/theme/control_colors.h"
#include "support/run_task.h"

#include <QTest>

namespace nimbral {
namespace {

class ThemeButtonTest : public testing::NimbralQmlFixture {
protected:
    // Only the filled and outlined buttons declare this counter; for the others the missing
    // property would read as 0.
    int clicks(const char *name) { return item(name)->property("clicks").toInt(); }
    QColor backgroundOf(const char *name) {
        return item(name)->property("background").value<QQuickItem *>()->property("color").value<QColor>();
    }
    // The border is a grouped property, reached as an object of its own before its width can be
    // read.
    double borderWidthOf(const char *name) {
        auto *border = item(name)->property("background").value<QQuickItem *>()->property("border").value<QObject *>();
        return border->property("width").toDouble();
    }
};

constexpr const char *buttons = R"(
Column {
    spacing: 8
    FilledButton { objectName: "filled"; text: "Go"; property int clicks: 0; onClicked: clicks++ }
    OutlinedButton { objectName: "outlined"; text: "Go"; property int clicks: 0; onClicked: clicks++ }
    RaisedButton { objectName: "raised"; text: "Go" }
    TextButton { objectName: "text"; text: "Go" }
    IconButton { objectName: "icon"; glyph: GlyphItem.Cross }
}
)";

TEST_F(ThemeButtonTest, EveryButtonIsAThemeButtonAndOnlyPushButtonsCarryTheHarnessMarker) {
    ASSERT_TRUE(loadNimbral(buttons));
    for (const char *name : {"filled", "outlined", "raised", "text"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(item(name)->property("themeButton").toBool());
        EXPECT_TRUE(item(name)->property("styledPushButton").toBool());
    }
    EXPECT_TRUE(item("icon")->property("themeButton").toBool());
    // The icon button must not have the property at all, which is stricter than having it set to
    // false.
    EXPECT_FALSE(item("icon")->property("styledPushButton").isValid());
}

TEST_F(ThemeButtonTest, ReturnEnterAndSpaceActivateTheFocusedButton) {
    ASSERT_TRUE(loadNimbral(buttons));
    item("filled")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&view(), Qt::Key_Return);
    EXPECT_EQ(clicks("filled"), 1);
    // Keypad Enter is a different key code from Return, so each needs a check of its own. The
    // counter is never reset and grows by one with each activating key.
    QTest::keyClick(&view(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks("filled"), 2);
    QTest::keyClick(&view(), Qt::Key_Space);
    EXPECT_EQ(clicks("filled"), 3);
    // An ordinary letter must leave the count at 3, and the unfocused button must have received
    // none of the keys.
    QTest::keyClick(&view(), Qt::Key_A);
    EXPECT_EQ(clicks("filled"), 3);
    EXPECT_EQ(clicks("outlined"), 0);
}

TEST_F(ThemeButtonTest, KeyboardFocusDrawsTheRingAndAClickTakesNoFocus) {
    ASSERT_TRUE(loadNimbral(buttons));
    // The resting look is checked first, so the ring below is known to come from focus.
    EXPECT_EQ(backgroundOf("outlined"), colorsFor(ButtonKind::Outlined, {}).background);
    EXPECT_DOUBLE_EQ(borderWidthOf("outlined"), 1);

    item("outlined")->forceActiveFocus(Qt::TabFocusReason);
    // The colour and border are read only after a frame has passed with the new focus.
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(backgroundOf("outlined"), colorsFor(ButtonKind::Outlined, {.focused = true}).background);
    EXPECT_DOUBLE_EQ(borderWidthOf("outlined"), 1.8);

    QQuickItem *filled = item("filled");
    const QPoint centre = filled->mapToScene(QPointF(filled->width() / 2, filled->height() / 2)).toPoint();
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(clicks("filled"), 1);
    // The click must be counted without moving focus to the clicked button, which had no focus
    // before.
    EXPECT_NE(view().activeFocusItem(), filled);
}

TEST_F(ThemeButtonTest, HoverUsesTheHoverColours) {
    ASSERT_TRUE(loadNimbral(buttons));
    QQuickItem *outlined = item("outlined");
    QTest::mouseMove(&view(), outlined->mapToScene(QPointF(outlined->width() / 2, outlined->height() / 2)).toPoint());
    // The hover state may lag behind the mouse event, so the colour is read only once the button
    // reports it.
    ASSERT_TRUE(testing::spinUntil([&] { return outlined->property("hovered").toBool(); }));
    EXPECT_EQ(backgroundOf("outlined"), colorsFor(ButtonKind::Outlined, {.hovered = true}).background);
}

} // namespace
} // namespace nimbral
