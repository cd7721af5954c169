/*
 * Checks how HomeScreenState counts interactions, tracks open overlays and moves focus to the
 * stage. The first test runs short strings of steps on a bare state and compares its values and
 * signals with a table. The fixture after it loads the QML screen in a window over one state, adds
 * fields and buttons to the workspace, and lets the other tests move the focus about or delete the
 * root. Disposal links both halves: after it, interactions are no longer counted and focus
 * requests do nothing.
 */
#include "presentation/screens/home_screen_state.h"

#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_parts.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

// An opening and a closing each count as an interaction, while the flag signals only real changes.
// So "oc" gives count 2 and 2 flag changes, but "oo" gives count 2 and 1 change, as the second
// opening finds the flag already set. After disposal, "do" still counts 1 and sets the flag,
// whereas the closing in "odc" is dropped and leaves the flag true.
TEST(HomeScreenStateTest, InteractionsAndOverlaysMoveCountAndTickTogetherUntilDisposal) {
    struct Case {
        const char *steps; // r: record, o: overlay opened, c: overlay closed, d: dispose
        qint64 count;
        bool overlayOpen;
        int flagChanges;
    };
    const Case cases[] = {
        {"r", 1, false, 0},   {"oc", 2, false, 2}, {"o", 1, true, 1},
        {"ocr", 3, false, 2}, {"oo", 2, true, 1}, // the flag is one boolean for nested overlays
        {"dr", 0, false, 0},                      // nothing is recorded once the screen is gone
        {"odc", 1, true, 1},                      // nor does a late close change the flag
        {"do", 1, true, 1},                       // an opening has already committed to showing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps);
        HomeScreenState state;
        // The spies must exist before the first step, since they record only signals sent after
        // they are connected.
        QSignalSpy ticks(&state, &HomeScreenState::interactionTickChanged);
        QSignalSpy counts(&state, &HomeScreenState::interactionCountChanged);
        QSignalSpy flags(&state, &HomeScreenState::trackedDialogOpenChanged);
        for (const char step : std::string_view(c.steps)) {
            if (step == 'r') state.recordUserInteraction();
            if (step == 'o') state.overlayOpened();
            if (step == 'c') state.overlayClosed();
            if (step == 'd') state.dispose();
        }
        EXPECT_EQ(state.interactionCount(), c.count);
        EXPECT_EQ(state.interactionTick(), c.count);
        // One signal is expected for each step that counts, so a state that merged several
        // interactions into one notification would fail here even with the right total.
        EXPECT_EQ(ticks.count(), c.count);
        EXPECT_EQ(counts.count(), c.count);
        EXPECT_EQ(state.isTrackedDialogOpen(), c.overlayOpen);
        EXPECT_EQ(flags.count(), c.flagChanges);
        EXPECT_EQ(state.sidebarWidth(), 240.0);
        EXPECT_EQ(state.channelListWidth(), 350.0);
    }
}

// The home screen in a window, with children added to its workspace as the panes will be.
class HomeScreenFocusTest : public testing::NimbralQmlFixture {
protected:
    QQuickItem *loadHomeScreen() {
        // The parts need the localisation service of the fixture, so they are made here and not
        // with the members. They come before load() because their properties are handed to the
        // screen as it is created.
        parts.emplace(state, services().l10n());
        QQuickItem *root =
            load("import QtQuick\nimport Nimbral\nHomeScreen { }", QSize(600, 400), parts->properties(state));
        stage = item("home_stage_focus");
        workspace = item("home_workspace");
        return root;
    }

    QQuickItem *addToWorkspace(const QByteArray &qml) {
        QQmlComponent component(view().engine());
        component.setData("import QtQuick\nimport Nimbral\n" + qml, QUrl(QStringLiteral("qrc:/fixture/Child.qml")));
        auto *child = qobject_cast<QQuickItem *>(component.create());
        if (!child) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        // The two parents do different work: the QObject parent deletes the child along with the
        // workspace, and the item parent puts it in the scene. Without the second it would belong
        // to no window and could not take the active focus.
        child->setParent(workspace);
        child->setParentItem(workspace);
        return child;
    }

    HomeScreenState state;
    std::optional<testing::HomeScreenParts> parts;
    // Neither pointer owns its item. Both point into the loaded scene, so they must not be used
    // once the root object has been deleted.
    QQuickItem *stage = nullptr;
    QQuickItem *workspace = nullptr;
};

TEST_F(HomeScreenFocusTest, StageTakesFocusAtStartAndEveryRequestLeavesTheStageScopeItselfFocused) {
    ASSERT_TRUE(loadHomeScreen());
    ASSERT_TRUE(stage && workspace);
    EXPECT_EQ(view().activeFocusItem(), stage);
    EXPECT_EQ(state.stageScope(), stage);

    QQuickItem *guideSearch = addToWorkspace("SearchField { objectName: \"guide_search\" }");
    QQuickItem *liveSearch = addToWorkspace("SearchField { objectName: \"live_search\"; y: 50 }");
    QQuickItem *button = addToWorkspace("FilledButton { objectName: \"button\"; text: \"Go\"; y: 100 }");
    QQuickItem *plainInput = addToWorkspace("TextInput { objectName: \"plain_input\"; width: 80; y: 150 }");
    ASSERT_TRUE(guideSearch && liveSearch && button && plainInput);
    state.registerSearchField(HomeScreenState::TvGuideSearch, guideSearch);
    state.registerSearchField(HomeScreenState::LiveSearch, liveSearch);
    // The registered item is the whole field, yet the focus sits on its inner input. The state
    // therefore has to recognise items inside a registered field, not just the field itself.
    QQuickItem *guideInput = guideSearch->property("input").value<QQuickItem *>();
    ASSERT_TRUE(guideInput);
    // A focusable part of a registered field that is no text: its clear button, shown while there is text.
    liveSearch->setProperty("text", QStringLiteral("news"));
    QQuickItem *liveClear = nullptr;
    for (QQuickItem *child : liveSearch->childItems())
        if (child->property("themeButton").toBool()) liveClear = child;
    ASSERT_TRUE(liveClear && liveClear->isVisible());

    struct Case {
        const char *name;
        QQuickItem *focused;
        bool searchFieldFocused;
        bool losesOwnFocus; // a text or search field gives its focus up
    };
    const Case cases[] = {
        {"the guide search field", guideInput, true, true},
        {"the live search field's clear button", liveClear, true, true},
        {"a button", button, false, false},
        {"an unregistered text input", plainInput, false, true},
        {"the stage already", stage, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.focused->forceActiveFocus(Qt::TabFocusReason);
        // Without this check a focus change that failed would leave the stage focused from the
        // case before, and the request below would seem to work.
        ASSERT_EQ(view().activeFocusItem(), c.focused);
        EXPECT_EQ(state.isAnySearchFieldFocused(), c.searchFieldFocused);

        state.requestStageFocus();
        EXPECT_EQ(view().activeFocusItem(), stage);
        EXPECT_FALSE(state.isAnySearchFieldFocused());
        // An item can keep its own focus flag inside its focus scope while the active focus is
        // elsewhere, so the stage having the active focus does not yet prove that the text item
        // let go.
        if (c.losesOwnFocus) {
            EXPECT_FALSE(c.focused->hasFocus());
        }
    }

    // Typing into the search field afterwards still works: a press gives it the focus back.
    guideInput->forceActiveFocus(Qt::MouseFocusReason);
    EXPECT_EQ(view().activeFocusItem(), guideInput);

    state.dispose();
    // The request comes after disposal and must change nothing, so the focus stays in the search
    // input.
    state.requestStageFocus();
    EXPECT_EQ(view().activeFocusItem(), guideInput);
    EXPECT_FALSE(state.isAnySearchFieldFocused()); // registrations went with the screen
}

TEST_F(HomeScreenFocusTest, TheScreenGoingAwayDisposesItsState) {
    ASSERT_TRUE(loadHomeScreen());
    state.recordUserInteraction();
    ASSERT_FALSE(state.isDisposed());

    delete view().rootObject();
    EXPECT_TRUE(state.isDisposed());
    EXPECT_EQ(state.stageScope(), nullptr);
    // Both calls come too late to count, so the total stays at the 1 recorded before the root was
    // deleted.
    state.recordUserInteraction();
    state.overlayClosed();
    EXPECT_EQ(state.interactionCount(), 1);
}

} // namespace
} // namespace nimbral
