#pragma once

#include <Qt>

namespace nimbral {

// The home screen's key bindings and their guards, as a pure function of the key and of what the screen
// and the controller show at the moment of the press.

// One action per intent; F and F11 share one, as do Arrow Left and J, Arrow Right and L.
enum class ShortcutAction {
    None,
    TogglePlayPause,
    ToggleMute,
    ToggleFullscreen,
    ToggleTheaterMode,
    ToggleDesktopPip,
    EscapeWorkspace,
    PreviousChannel,
    NextChannel,
    SeekBackward,
    SeekForward,
    VolumeUp,
    VolumeDown,
    FocusSearch,
    OpenGlobalSearch,
    OpenImportDialog,
    OpenXtreamDialog,
    RefreshSource,
    OpenDirectStreamDialog,
};

struct KeyCombo {
    int key = 0; // Qt::Key, the layout's symbol
    Qt::KeyboardModifiers modifiers;
};

// Where the keyboard focus is.
struct FocusInfo {
    bool editableTextFocused = false;
    bool buttonFocused = false;
    bool searchFieldFocused = false;
};

struct GuardInputs {
    bool trackedDialogOpen = false;
    // No dialog of the router and no popup besides a tooltip lies over the screen.
    bool routeActive = true;
    bool hasVodContext = false;
    bool snapshotHasChannel = false;
    bool snapshotIsLive = false;
    bool snapshotHasDuration = false;
    bool isDesktopPipMode = false;
    bool hasActivePlaybackForPip = false;
    bool currentSnapshotHasChannel = false;
    bool hasPlaylist = false;
};

struct ShortcutRoute {
    ShortcutAction action = ShortcutAction::None;
    // A key whose guard fails is left to the focused item and the handlers above the screen.
    bool consumed = false;

    bool operator==(const ShortcutRoute &) const = default;
};

// Modifiers must match exactly once the keypad flag (which also carries Num Lock) is masked. A key repeat
// acts as a fresh press.
ShortcutRoute route(KeyCombo combo, bool isRepeat, FocusInfo focus, const GuardInputs &guards);

} // namespace nimbral
