/*
 * Decides what a key press means without touching any state. The key and its modifiers are looked
 * up in one table, the action found there is mapped to a guard, and the guard is evaluated against
 * the focus and the inputs given. Only a binding whose guard passes yields a consumed route; an
 * unknown key and a failed guard both give the same empty result.
 */
#include "presentation/screens/shortcut_table.h"

#include <array>

namespace nimbral {
namespace {

enum class Guard { Workspace, Player, PlayPause, Seek, LiveChannel, PictureInPicture, GlobalSearch };

struct Binding {
    int key;
    // True asks for Ctrl alone, false for no modifier at all.
    bool ctrl;
    ShortcutAction action;
};

// Each pair of key and Ctrl appears once, so the order of rows does not matter. Keep the size
// equal to the number of rows: a larger one would add zeroed bindings without a compile error.
constexpr std::array<Binding, 21> kBindings{{
    {Qt::Key_Space, false, ShortcutAction::TogglePlayPause},   {Qt::Key_M, false, ShortcutAction::ToggleMute},
    {Qt::Key_F, false, ShortcutAction::ToggleFullscreen},      {Qt::Key_F11, false, ShortcutAction::ToggleFullscreen},
    {Qt::Key_T, false, ShortcutAction::ToggleTheaterMode},     {Qt::Key_P, false, ShortcutAction::ToggleDesktopPip},
    {Qt::Key_Escape, false, ShortcutAction::EscapeWorkspace},  {Qt::Key_PageUp, false, ShortcutAction::PreviousChannel},
    {Qt::Key_PageDown, false, ShortcutAction::NextChannel},    {Qt::Key_Left, false, ShortcutAction::SeekBackward},
    {Qt::Key_Right, false, ShortcutAction::SeekForward},       {Qt::Key_J, false, ShortcutAction::SeekBackward},
    {Qt::Key_L, false, ShortcutAction::SeekForward},           {Qt::Key_Up, false, ShortcutAction::VolumeUp},
    {Qt::Key_Down, false, ShortcutAction::VolumeDown},         {Qt::Key_F, true, ShortcutAction::FocusSearch},
    {Qt::Key_K, true, ShortcutAction::OpenGlobalSearch},       {Qt::Key_O, true, ShortcutAction::OpenImportDialog},
    {Qt::Key_X, true, ShortcutAction::OpenXtreamDialog},       {Qt::Key_R, true, ShortcutAction::RefreshSource},
    {Qt::Key_D, true, ShortcutAction::OpenDirectStreamDialog},
}};

// An action without a case of its own gets the Player guard, so it is off while a text field or a
// button has the focus. None ends up there too, but no binding carries it.
Guard guardOf(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::TogglePlayPause: return Guard::PlayPause;
    case ShortcutAction::ToggleDesktopPip: return Guard::PictureInPicture;
    case ShortcutAction::EscapeWorkspace:
    case ShortcutAction::FocusSearch: return Guard::Workspace;
    case ShortcutAction::PreviousChannel:
    case ShortcutAction::NextChannel: return Guard::LiveChannel;
    case ShortcutAction::SeekBackward:
    case ShortcutAction::SeekForward: return Guard::Seek;
    case ShortcutAction::OpenGlobalSearch: return Guard::GlobalSearch;
    case ShortcutAction::None:
    case ShortcutAction::ToggleMute:
    case ShortcutAction::ToggleFullscreen:
    case ShortcutAction::ToggleTheaterMode:
    case ShortcutAction::VolumeUp:
    case ShortcutAction::VolumeDown:
    case ShortcutAction::OpenImportDialog:
    case ShortcutAction::OpenXtreamDialog:
    case ShortcutAction::RefreshSource:
    case ShortcutAction::OpenDirectStreamDialog: break;
    }
    return Guard::Player;
}

// The conditions build on each other: player includes workspace, and playPause includes player.
// With the focus in a search field Ctrl+K can still pass, as it needs only the workspace and a
// playlist, while Ctrl+O is left to the field.
bool passes(Guard guard, FocusInfo focus, const GuardInputs &in) {
    const bool workspace = !in.trackedDialogOpen && in.routeActive;
    const bool player = workspace && !focus.editableTextFocused && !focus.buttonFocused && !focus.searchFieldFocused;
    const bool playPause = player && in.hasVodContext && in.snapshotHasChannel && !in.snapshotIsLive;
    switch (guard) {
    case Guard::Workspace: return workspace;
    case Guard::Player: return player;
    case Guard::PlayPause: return playPause;
    // On-demand playback without a known duration can be paused with Space, but the seek keys do
    // nothing.
    case Guard::Seek: return playPause && in.snapshotHasDuration;
    case Guard::LiveChannel: return player && !in.hasVodContext && in.snapshotIsLive;
    case Guard::PictureInPicture:
        // Being in picture-in-picture is enough by itself, so P can also leave it when nothing is
        // playing.
        return player && (in.isDesktopPipMode || in.hasActivePlaybackForPip || in.currentSnapshotHasChannel);
    case Guard::GlobalSearch: return workspace && in.hasPlaylist;
    }
    return false;
}

} // namespace

ShortcutRoute route(KeyCombo combo, bool /*isRepeat*/, FocusInfo focus, const GuardInputs &guards) {
    // Left on the keypad arrives with the keypad flag set; masking it lets the key match the plain
    // Left row.
    const Qt::KeyboardModifiers modifiers = combo.modifiers & ~Qt::KeypadModifier;
    for (const Binding &binding : kBindings) {
        const Qt::KeyboardModifiers wanted = binding.ctrl ? Qt::ControlModifier : Qt::NoModifier;
        // The whole modifier set is compared, so Ctrl+Shift+F matches neither F nor Ctrl+F.
        if (binding.key != combo.key || modifiers != wanted) continue;
        if (!passes(guardOf(binding.action), focus, guards)) return {};
        return {binding.action, true};
    }
    return {};
}

} // namespace nimbral
