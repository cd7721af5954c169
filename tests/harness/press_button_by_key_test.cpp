#include "harness/press_button_by_key.h"

#include "presentation/nimbral_qml_fixture.h"

namespace nimbral {
namespace {

class PressButtonByKeyTest : public testing::NimbralQmlFixture {
protected:
    int clicks(const char *counter) { return view().rootObject()->property(counter).toInt(); }
};

// Every control here carries the key "reload"; the counters say which ones were pressed.
constexpr const char *kControls = R"(
Column {
    property int disabledOuter: 0
    property int disabledInner: 0
    property int icon: 0
    property int wrappedInPlainItem: 0
    property int firstEnabled: 0
    property int laterEnabled: 0
    FilledButton {
        objectName: "reload"; text: "Outer"; enabled: false; onClicked: disabledOuter++
        FilledButton { objectName: "reload"; text: "Inner"; onClicked: disabledInner++ }
    }
    IconButton { objectName: "reload"; glyph: GlyphItem.Cross; onClicked: icon++ }
    Item {
        objectName: "reload"
        width: 100; height: 40
        FilledButton { objectName: "reload"; text: "Wrapped"; onClicked: wrappedInPlainItem++ }
    }
    TextButton { objectName: "reload"; text: "First"; onClicked: firstEnabled++ }
    OutlinedButton { objectName: "reload"; text: "Later"; onClicked: laterEnabled++ }
}
)";

TEST_F(PressButtonByKeyTest, PressesTheFirstEnabledPushButtonOnceAndNothingAfterIt) {
    ASSERT_TRUE(loadNimbral(kControls));
    QQuickItem *content = view().contentItem();

    EXPECT_TRUE(pressButtonByKey(content, QStringLiteral("reload")));
    // Passed over: the disabled button and what it holds (disabled with it), the icon button. A plain item
    // with the key is searched inside, so the push button it wraps is the first match; nothing after it.
    EXPECT_EQ(clicks("disabledOuter"), 0);
    EXPECT_EQ(clicks("disabledInner"), 0);
    EXPECT_EQ(clicks("icon"), 0);
    EXPECT_EQ(clicks("wrappedInPlainItem"), 1);
    EXPECT_EQ(clicks("firstEnabled"), 0);
    EXPECT_EQ(clicks("laterEnabled"), 0);

    // Without that one, the search goes on past it to the next push button.
    view().rootObject()->childItems().at(2)->setVisible(false);
    view().rootObject()->childItems().at(2)->childItems().front()->setEnabled(false);
    EXPECT_TRUE(pressButtonByKey(content, QStringLiteral("reload")));
    EXPECT_EQ(clicks("firstEnabled"), 1);
    EXPECT_EQ(clicks("laterEnabled"), 0);
}

TEST_F(PressButtonByKeyTest, MissingKeyOrRootPressesNothing) {
    ASSERT_TRUE(loadNimbral(kControls));
    EXPECT_FALSE(pressButtonByKey(view().contentItem(), QStringLiteral("save")));
    EXPECT_FALSE(pressButtonByKey(nullptr, QStringLiteral("reload")));
    // The root itself is never tested.
    EXPECT_FALSE(pressButtonByKey(view().rootObject()->childItems().at(4), QStringLiteral("reload")));
    for (const char *counter :
         {"disabledOuter", "disabledInner", "icon", "wrappedInPlainItem", "firstEnabled", "laterEnabled"})
        EXPECT_EQ(clicks(counter), 0) << counter;
}

} // namespace
} // namespace nimbral
