/*
 * Types into a search field and clears it with its button, checking that the button is visible
 * only while there is text, that clearing is reported once, and that the focus stays in the input
 * so typing can go on.
 */
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/theme/focus_guard.h"
#include "support/run_task.h"

#include <QTest>
#include <string>

namespace nimbral {
namespace {

class SearchFieldTest : public testing::NimbralQmlFixture {};

TEST_F(SearchFieldTest, ClearButtonShowsWithTextAndClearsKeepingFocusInTheField) {
    ASSERT_TRUE(loadNimbral(R"(
SearchField {
    objectName: "search"
    placeholder: "Search"
    property int clearedCount: 0
    onCleared: clearedCount++
}
)",
                            QSize(300, 60)));
    QQuickItem *search = item("search");
    QQuickItem *input = item("search_input");
    QQuickItem *clear = nullptr;
    // The button has no object name to look up here, so it is found among the field's direct
    // children by its "themeButton" property.
    for (QQuickItem *child : search->childItems())
        if (child->property("themeButton").toBool()) clear = child;
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->isVisible());

    input->forceActiveFocus();
    for (char letter : std::string("news"))
        QTest::keyClick(&view(), letter);
    EXPECT_EQ(search->property("text").toString(), "news");
    EXPECT_TRUE(clear->isVisible());
    // A frame passes before the centre is read, so that the button just shown has its final place.
    ASSERT_TRUE(waitForFrame());

    const QPoint centre = clear->mapToScene(QPointF(clear->width() / 2, clear->height() / 2)).toPoint();
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(search->property("text").toString(), "");
    EXPECT_EQ(search->property("clearedCount").toInt(), 1);
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(view().activeFocusItem(), input);
    EXPECT_TRUE(FocusGuard::isEditableTextFocused(&view()));
}

} // namespace
} // namespace nimbral
