/*
 * Checks how the guard classifies the item that holds keyboard focus in a window: as editable
 * text, as a button or as neither. A small scene is loaded, each named item is focused in turn and
 * both questions are put to the window. A last test covers null arguments.
 */
#include "presentation/theme/focus_guard.h"

#include "presentation/nimbral_qml_fixture.h"

namespace nimbral {
namespace {

class FocusGuardTest : public testing::NimbralQmlFixture {};

TEST_F(FocusGuardTest, AnswersFromTheWindowsActiveFocusItem) {
    ASSERT_TRUE(loadNimbral(R"(
Column {
    SearchField { objectName: "search" }
    FilledButton {
        objectName: "button"
        text: "Go"
        Item { objectName: "button_child"; width: 4; height: 4 }
    }
    IconButton { objectName: "icon_button"; glyph: GlyphItem.Cross }
    FocusScope { objectName: "scope"; width: 10; height: 10 }
    Item { objectName: "plain"; width: 10; height: 10 }
}
)"));
    struct Case {
        const char *focused;
        bool editable;
        bool button;
    };
    const Case cases[] = {
        {"search_input", true, false},                                // the text input inside the search field
        {"button", false, true},       {"button_child", false, true}, // a child of a button
        {"icon_button", false, true},  {"scope", false, false},       // a focus scope in focus is no button
        {"plain", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.focused);
        QQuickItem *target = item(c.focused);
        ASSERT_TRUE(target);
        target->forceActiveFocus(Qt::TabFocusReason);
        // Confirms that focus really landed on the target; otherwise the answers below would
        // describe some other item.
        ASSERT_EQ(view().activeFocusItem(), target);
        EXPECT_EQ(FocusGuard::isEditableTextFocused(&view()), c.editable);
        EXPECT_EQ(FocusGuard::isInteractiveButtonFocused(&view()), c.button);
    }
}

TEST(FocusGuardWithoutFocusTest, NoWindowOrNoFocusAnswersFalse) {
    // The first two functions are otherwise given a window, the last two take the item itself;
    // null must give false and not crash.
    EXPECT_FALSE(FocusGuard::isEditableTextFocused(nullptr));
    EXPECT_FALSE(FocusGuard::isInteractiveButtonFocused(nullptr));
    EXPECT_FALSE(FocusGuard::isEditableText(nullptr));
    EXPECT_FALSE(FocusGuard::isInteractiveButton(nullptr));
}

} // namespace
} // namespace nimbral
