/*
 * Checks that InteractionKeyHook counts key presses made in the window without taking them from
 * the focused item. The test loads the home screen beside a search field, a button and a plain
 * text input, registers the search field with the state, and installs the hook on the view. Each
 * case then focuses one item, sends one key and compares how far the state's count moved, while an
 * event filter on the stage counts the presses that got through.
 */
#include "presentation/screens/interaction_key_hook.h"

#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_parts.h"
#include "presentation/screens/home_screen_state.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

// Counts the key presses that reach an item.
class KeyPressCounter : public QObject {
public:
    int presses = 0;

protected:
    // Returning false lets the event go on to the watched item, so counting does not alter what is
    // being measured.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) ++presses;
        return false;
    }
};

class InteractionKeyHookTest : public testing::NimbralQmlFixture {
protected:
    // Members, so the screen's view goes before them.
    HomeScreenState state;
    std::optional<testing::HomeScreenParts> parts;
};

TEST_F(InteractionKeyHookTest, FirstKeyDownsOutsideTextAndSearchFieldsAreRecordedAndStillDelivered) {
    parts.emplace(state, services().l10n());
    ASSERT_TRUE(load(R"(
import QtQuick
import Nimbral
Item {
    required property HomeScreenState homeState
    required property WorkspaceViewModel workspace
    required property DialogRouter dialogRouter
    HomeScreen {
        id: home; objectName: "home"; anchors.fill: parent
        homeState: parent.homeState; workspace: parent.workspace; dialogRouter: parent.dialogRouter
    }
    Column {
        y: 20
        SearchField { objectName: "guide_search" }
        FilledButton { objectName: "button"; text: "Go" }
        TextInput { objectName: "plain_input"; width: 80; height: 20 }
    }
}
)",
                     QSize(500, 300), parts->properties(state)));
    QQuickItem *stage = item("home_stage_focus");
    QQuickItem *guideSearch = item("guide_search");
    ASSERT_TRUE(stage && guideSearch);
    state.registerSearchField(HomeScreenState::TvGuideSearch, guideSearch);
    // The hook is a local, so it goes at the end of the test, before the fixture's state and view
    // that it was given.
    InteractionKeyHook hook(view(), state);
    KeyPressCounter stageKeys;
    stage->installEventFilter(&stageKeys);

    // QTest::keyClick has no way to ask for an auto-repeated press, so the events are built by
    // hand with the last argument set to true. sendEvent delivers them before it returns, and the
    // counts can be read at once.
    auto pressRepeat = [&] {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
        QCoreApplication::sendEvent(&view(), &repeat);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
        QCoreApplication::sendEvent(&view(), &release);
    };

    struct Case {
        const char *focused;
        bool repeat;
        qint64 recorded;
    };
    const Case cases[] = {
        {"home_stage_focus", false, 1},
        {"home_stage_focus", true, 0},    // repeats of a held key are no new interaction
        {"guide_search_input", false, 0}, // typing in a registered search field
        {"plain_input", false, 0},        // or in any editable text
        {"button", false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.focused) + (c.repeat ? " (repeat)" : ""));
        QQuickItem *target = item(c.focused);
        ASSERT_TRUE(target);
        target->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_EQ(view().activeFocusItem(), target);
        // The counts run on through all the cases, so each case compares differences. By the end
        // the total is 2: one press on the stage and one on the button.
        const qint64 before = state.interactionCount();
        const int stageBefore = stageKeys.presses;
        if (c.repeat)
            pressRepeat();
        else
            QTest::keyClick(&view(), Qt::Key_A);
        EXPECT_EQ(state.interactionCount() - before, c.recorded);
        EXPECT_EQ(state.interactionTick(), state.interactionCount());
        if (target == stage) {
            EXPECT_EQ(stageKeys.presses - stageBefore, 1); // the hook consumed nothing
        }
    }
    // Only the third case typed into this field, so a single "a" shows that an uncounted key still
    // reaches the text.
    EXPECT_EQ(guideSearch->property("text").toString(), "a");
}

} // namespace
} // namespace nimbral
