/*
 * Tests where the text scale and the reduce-motion flag come from. The first test turns pairs of
 * environment strings into preferences. The second loads a small item tree and follows the values
 * a leaf sees while ancestors, settings and parents change, reading them through QML bindings so
 * that change notifications are tested as well.
 */
#include "presentation/theme/display.h"

#include "presentation/nimbral_qml_fixture.h"

#include <QtQml>

namespace nimbral {
namespace {

TEST(DisplayPreferencesTest, EnvironmentValuesParseOrKeepTheDefaults) {
    struct Case {
        const char *scale;
        const char *reduce;
        DisplayPreferences expected;
    };
    // Shows that surrounding spaces and letter case do not matter, and that one bad value leaves
    // the other alone: "-1.2" falls back to 1.0. Qt's number conversion accepts "inf" and "nan",
    // so a successful parse is not enough and both must still give 1.0.
    const Case cases[] = {
        {"", "", {1.0, false}},         {"1.25", "1", {1.25, true}},
        {" 1.5 ", "TRUE", {1.5, true}}, {"2", "yes", {2.0, true}},
        {"0.9", "on", {0.9, true}},     {"0", "0", {1.0, false}},        // a scale must be positive
        {"-1.2", "off", {1.0, false}},  {"1,25", "false", {1.0, false}}, // not a number in the C locale
        {"inf", "maybe", {1.0, false}}, {"nan", "", {1.0, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " / " + c.reduce);
        EXPECT_EQ(parseDisplayPreferences(c.scale, c.reduce), c.expected);
    }
}

class DisplayTest : public testing::NimbralQmlFixture {
protected:
    double scaleOf(const char *name) { return item(name)->property("scale").toDouble(); }
    bool reduceOf(const char *name) { return item(name)->property("reduce").toBool(); }
    Display *displayOf(const char *name, bool create) {
        // With create false this returns null for an item that has no attached object yet. "outer"
        // gets one from its QML, "inner" only from the call that passes true.
        return qobject_cast<Display *>(qmlAttachedPropertiesObject<Display>(item(name), create));
    }
};

TEST_F(DisplayTest, ValuesInheritFromTheNearestSettingAncestorElseTheSettings) {
    ASSERT_TRUE(loadNimbral(R"(
Item {
    objectName: "root"
    Item {
        objectName: "outer"
        Display.textScale: 1.3
        Item {
            objectName: "inner"
            Item {
                objectName: "leaf"
                property real scale: Display.textScale
                property bool reduce: Display.reduceMotion
            }
        }
    }
    Item {
        objectName: "other"
        property real scale: Display.textScale
        property bool reduce: Display.reduceMotion
    }
}
)"));
    EXPECT_EQ(scaleOf("leaf"), 1.3);
    EXPECT_EQ(scaleOf("other"), 1.0);

    services().displaySettings().setTextScale(1.1);
    services().displaySettings().setReduceMotion(true);
    EXPECT_EQ(scaleOf("leaf"), 1.3) << "an ancestor's own value wins over the settings";
    EXPECT_EQ(scaleOf("other"), 1.1);
    EXPECT_TRUE(reduceOf("leaf")) << "what the ancestor leaves unset still comes from the settings";
    EXPECT_TRUE(reduceOf("other"));

    // A value set later on an item between them takes over its subtree.
    displayOf("inner", true)->setTextScale(1.45);
    EXPECT_EQ(scaleOf("leaf"), 1.45);
    displayOf("inner", false)->resetTextScale();
    EXPECT_EQ(scaleOf("leaf"), 1.3);
    displayOf("outer", false)->resetTextScale();
    EXPECT_EQ(scaleOf("leaf"), 1.1);

    // An explicit false differs from an unset value: it beats the settings, which still say true.
    displayOf("outer", false)->setReduceMotion(false);
    EXPECT_FALSE(reduceOf("leaf"));
    // Moving an item out of the subtree makes it follow its new ancestors.
    item("leaf")->setParentItem(item("root"));
    EXPECT_TRUE(reduceOf("leaf"));
    item("leaf")->setParentItem(item("inner"));
    EXPECT_FALSE(reduceOf("leaf"));
}

} // namespace
} // namespace nimbral
