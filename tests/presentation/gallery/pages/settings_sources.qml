import QtQuick
import Nimbral

// The settings window on its Sources / Accounts page: the active Xtream source with its counts, a
// session-only M3U source and a local file, the guide card and the note.
GalleryFrame {
    id: page

    SettingsDialog {
        viewModel: page.fixture.window
        modal: false
        dim: false
        Component.onCompleted: Qt.callLater(open)
    }
}
