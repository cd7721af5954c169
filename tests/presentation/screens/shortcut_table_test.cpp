#include "presentation/screens/shortcut_table.h"

#include "presentation/screens/shortcut_focus.h"

#include <QKeySequence>
#include <gtest/gtest.h>
#include <string>

namespace nimbral {
namespace {

using A = ShortcutAction;
using testing::kButton;
using testing::kNoFocus;
using testing::kSearchField;
using testing::kTextField;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// Situations of the screen and the controller at the press.
GuardInputs nothingLoaded() {
    return {};
}
GuardInputs withPlaylist() {
    GuardInputs in;
    in.hasPlaylist = true;
    return in;
}
GuardInputs live() {
    GuardInputs in = withPlaylist();
    in.snapshotHasChannel = in.currentSnapshotHasChannel = in.hasActivePlaybackForPip = true;
    in.snapshotIsLive = true;
    return in;
}
GuardInputs movie(bool hasDuration = true) {
    GuardInputs in = withPlaylist();
    in.hasVodContext = true;
    in.snapshotHasChannel = in.currentSnapshotHasChannel = in.hasActivePlaybackForPip = true;
    in.snapshotHasDuration = hasDuration;
    return in;
}
GuardInputs withTrackedDialog(GuardInputs in) {
    in.trackedDialogOpen = true;
    return in;
}
GuardInputs underPopup(GuardInputs in) {
    in.routeActive = false;
    return in;
}
GuardInputs inPipWithNothing() {
    GuardInputs in = withPlaylist();
    in.isDesktopPipMode = true;
    return in;
}

struct Binding {
    int key;
    Qt::KeyboardModifiers modifiers;
    A action;
};

// The 21 bindings with the action each one takes when every guard holds.
const Binding kBindings[] = {
    {Qt::Key_Space, kNone, A::TogglePlayPause},
    {Qt::Key_M, kNone, A::ToggleMute},
    {Qt::Key_F, kNone, A::ToggleFullscreen},
    {Qt::Key_F11, kNone, A::ToggleFullscreen},
    {Qt::Key_T, kNone, A::ToggleTheaterMode},
    {Qt::Key_P, kNone, A::ToggleDesktopPip},
    {Qt::Key_Escape, kNone, A::EscapeWorkspace},
    {Qt::Key_PageUp, kNone, A::PreviousChannel},
    {Qt::Key_PageDown, kNone, A::NextChannel},
    {Qt::Key_Left, kNone, A::SeekBackward},
    {Qt::Key_Right, kNone, A::SeekForward},
    {Qt::Key_J, kNone, A::SeekBackward},
    {Qt::Key_L, kNone, A::SeekForward},
    {Qt::Key_Up, kNone, A::VolumeUp},
    {Qt::Key_Down, kNone, A::VolumeDown},
    {Qt::Key_F, kCtrl, A::FocusSearch},
    {Qt::Key_K, kCtrl, A::OpenGlobalSearch},
    {Qt::Key_O, kCtrl, A::OpenImportDialog},
    {Qt::Key_X, kCtrl, A::OpenXtreamDialog},
    {Qt::Key_R, kCtrl, A::RefreshSource},
    {Qt::Key_D, kCtrl, A::OpenDirectStreamDialog},
};

// A situation in which every guard of the binding holds: channel keys on live, the rest on a movie.
GuardInputs permissive(A action) {
    return action == A::PreviousChannel || action == A::NextChannel ? live() : movie();
}

TEST(ShortcutTableTest, EachBindingActsWhenItsGuardHoldsAndNothingActsUnderADialogOrPopup) {
    for (const Binding &b : kBindings) {
        SCOPED_TRACE(QKeySequence(b.key | b.modifiers.toInt()).toString().toStdString());
        const GuardInputs in = permissive(b.action);
        EXPECT_EQ(route({b.key, b.modifiers}, false, kNoFocus, in), (ShortcutRoute{b.action, true}));
        EXPECT_EQ(route({b.key, b.modifiers}, true, kNoFocus, in), (ShortcutRoute{b.action, true}))
            << "a key repeat acts again";
        EXPECT_EQ(route({b.key, b.modifiers | Qt::KeypadModifier}, false, kNoFocus, in),
                  (ShortcutRoute{b.action, true}))
            << "the keypad flag is ignored";
        EXPECT_FALSE(route({b.key, b.modifiers}, false, kNoFocus, withTrackedDialog(in)).consumed)
            << "a tracked dialog or the sources menu stops every binding";
        EXPECT_FALSE(route({b.key, b.modifiers}, false, kNoFocus, underPopup(in)).consumed)
            << "a popup over the screen stops every binding";
        EXPECT_FALSE(route({b.key, b.modifiers | Qt::ShiftModifier}, false, kNoFocus, in).consumed)
            << "modifiers must match exactly";
        EXPECT_FALSE(route({b.key, b.modifiers | Qt::AltModifier}, false, kNoFocus, in).consumed);
    }
}

TEST(ShortcutTableTest, GuardsLeaveKeysToFieldsButtonsAndTheScreenAbove) {
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        FocusInfo focus;
        GuardInputs in;
        ShortcutRoute expected;
    };
    const Case cases[] = {
        {"Space on a live channel", Qt::Key_Space, kNone, kNoFocus, live(), {}},
        {"Space on a movie with a button focused", Qt::Key_Space, kNone, kButton, movie(), {}},
        {"Space in a text field", Qt::Key_Space, kNone, kTextField, movie(), {}},
        {"Space with nothing playing", Qt::Key_Space, kNone, kNoFocus, withPlaylist(), {}},
        {"Arrow Left on live", Qt::Key_Left, kNone, kNoFocus, live(), {}},
        {"Arrow Left on a movie at duration 0", Qt::Key_Left, kNone, kNoFocus, movie(false), {}},
        {"L on a movie at duration 0", Qt::Key_L, kNone, kNoFocus, movie(false), {}},
        {"Arrow Right in a text field", Qt::Key_Right, kNone, kTextField, movie(), {}},
        {"Page Down during an episode", Qt::Key_PageDown, kNone, kNoFocus, movie(), {}},
        {"Page Up with nothing playing", Qt::Key_PageUp, kNone, kNoFocus, withPlaylist(), {}},
        {"Ctrl+X in the live search field", Qt::Key_X, kCtrl, kSearchField, live(), {}},
        {"Ctrl+X on a button", Qt::Key_X, kCtrl, kButton, live(), {}},
        {"Arrow Up in a text field", Qt::Key_Up, kNone, kTextField, live(), {}},
        {"M on a button", Qt::Key_M, kNone, kButton, live(), {}},
        {"Escape in a search field", Qt::Key_Escape, kNone, kSearchField, live(), {A::EscapeWorkspace, true}},
        {"Ctrl+F in a search field", Qt::Key_F, kCtrl, kSearchField, live(), {A::FocusSearch, true}},
        {"Ctrl+F without a playlist", Qt::Key_F, kCtrl, kNoFocus, nothingLoaded(), {A::FocusSearch, true}},
        {"Ctrl+K without a playlist", Qt::Key_K, kCtrl, kNoFocus, nothingLoaded(), {}},
        {"Ctrl+K in a text field", Qt::Key_K, kCtrl, kTextField, withPlaylist(), {A::OpenGlobalSearch, true}},
        {"P with nothing playing", Qt::Key_P, kNone, kNoFocus, withPlaylist(), {}},
        {"P in picture-in-picture with nothing playing",
         Qt::Key_P,
         kNone,
         kNoFocus,
         inPipWithNothing(),
         {A::ToggleDesktopPip, true}},
        {"P on an idle channel",
         Qt::Key_P,
         kNone,
         kNoFocus,
         [] {
             GuardInputs in = withPlaylist();
             in.currentSnapshotHasChannel = true;
             return in;
         }(),
         {A::ToggleDesktopPip, true}},
        {"T with nothing playing", Qt::Key_T, kNone, kNoFocus, nothingLoaded(), {A::ToggleTheaterMode, true}},
        {"Ctrl+R with nothing loaded", Qt::Key_R, kCtrl, kNoFocus, nothingLoaded(), {A::RefreshSource, true}},
        {"Shift+F", Qt::Key_F, Qt::ShiftModifier, kNoFocus, live(), {}},
        {"Ctrl+Shift+F", Qt::Key_F, kCtrl | Qt::ShiftModifier, kNoFocus, live(), {}},
        {"Ctrl+F", Qt::Key_F, kCtrl, kNoFocus, live(), {A::FocusSearch, true}},
        {"F", Qt::Key_F, kNone, kNoFocus, live(), {A::ToggleFullscreen, true}},
        {"an unbound key", Qt::Key_Q, kNone, kNoFocus, live(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(route({c.key, c.modifiers}, false, c.focus, c.in), c.expected);
    }
}

} // namespace
} // namespace nimbral
