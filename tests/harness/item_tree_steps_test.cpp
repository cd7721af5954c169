/*
 * Checks two helpers that act on a loaded QML tree: one scrolls the flickables below an item, the
 * other moves the focus as Tab would. Each test loads a small scene through the fixture, calls the
 * helper and reads the result back from the live items. The focus test first sends a real Tab key
 * and takes its outcome as the expected value.
 */
#include "harness/item_tree_steps.h"

#include "support/qml/item_keys.h"
#include "support/qml/qml_fixture.h"
#include "support/qstring_print.h"

namespace nimbral {
namespace {

class ItemTreeStepsTest : public testing::QmlFixture {
protected:
    // Reads the offset through the property system, so the test needs no Flickable header. The
    // name must exist in the loaded scene, since the found item is used without a check.
    double contentY(const char *name) const { return item(QString::fromLatin1(name))->property("contentY").toDouble(); }
};

// Scroll extents: outer 200, inner 70 (nested in outer), still 0, margins 60 from its top margin at -10.
constexpr const char *kRegions = R"(
import QtQuick
Item {
    Flickable {
        objectName: "outer"
        width: 200; height: 100; contentHeight: 300
        Flickable { objectName: "inner"; width: 100; height: 50; contentHeight: 120 }
        Flickable { objectName: "still"; y: 60; width: 100; height: 80; contentHeight: 80 }
    }
    Flickable { objectName: "margins"; x: 220; width: 100; height: 100; contentHeight: 150; topMargin: 10 }
}
)";

TEST_F(ItemTreeStepsTest, EachScrollableRegionJumpsToTheOffsetOrItsOwnEnd) {
    QQuickItem *root = load(kRegions);
    ASSERT_NE(root, nullptr);
    ASSERT_DOUBLE_EQ(contentY("margins"), -10);

    // The count leaves out "still", whose content fits exactly (80 - 80 = 0). "inner" stops at its
    // end, 120 - 50 = 70, and "margins" at 150 - 100 = 50.
    EXPECT_EQ(scrollFlickablesUnder(root, 120), 3);
    EXPECT_DOUBLE_EQ(contentY("outer"), 120);
    EXPECT_DOUBLE_EQ(contentY("inner"), 70);
    EXPECT_DOUBLE_EQ(contentY("still"), 0);
    EXPECT_DOUBLE_EQ(contentY("margins"), 50);

    // A smaller offset moves them back to it; nothing scrolls for an offset of 0.
    EXPECT_EQ(scrollFlickablesUnder(root, 30), 3);
    EXPECT_DOUBLE_EQ(contentY("outer"), 30);
    EXPECT_DOUBLE_EQ(contentY("inner"), 30);
    // The offset counts from the resting position, not from zero: -10 + 30 = 20.
    EXPECT_DOUBLE_EQ(contentY("margins"), 20);
    EXPECT_EQ(scrollFlickablesUnder(root, 0), 0);
    EXPECT_DOUBLE_EQ(contentY("outer"), 30);
    EXPECT_DOUBLE_EQ(contentY("inner"), 30);
}

constexpr const char *kChain = R"(
import QtQuick
Column {
    Rectangle { objectName: "first"; width: 20; height: 20; activeFocusOnTab: true }
    Rectangle { objectName: "skipped"; width: 20; height: 20 }
    Rectangle { objectName: "third"; width: 20; height: 20; activeFocusOnTab: true }
}
)";

TEST_F(ItemTreeStepsTest, TheFocusMovesWhereATabPressTakesIt) {
    ASSERT_NE(load(kChain), nullptr);
    QQuickItem *first = item(QStringLiteral("first"));
    first->forceActiveFocus();
    ASSERT_TRUE(first->hasActiveFocus());
    testing::sendKeyTo(first, Qt::Key_Tab);
    QQuickItem *afterTab = view().activeFocusItem();
    ASSERT_NE(afterTab, first);
    EXPECT_EQ(afterTab->objectName(), QStringLiteral("third"));

    // Puts the focus back where the key press started, so both ways of moving begin at the same
    // item.
    first->forceActiveFocus();
    EXPECT_TRUE(moveFocusLikeTab(view()));
    EXPECT_EQ(view().activeFocusItem(), afterTab);
    // From the last item the chain wraps around, as Tab does.
    testing::sendKeyTo(afterTab, Qt::Key_Tab);
    QQuickItem *wrapped = view().activeFocusItem();
    afterTab->forceActiveFocus();
    EXPECT_TRUE(moveFocusLikeTab(view()));
    EXPECT_EQ(view().activeFocusItem(), wrapped);
}

} // namespace
} // namespace nimbral
