import QtQuick
import Nimbral

// The settings window on its About page: identity, privacy and the first shortcut badges.
GalleryFrame {
    id: page

    SettingsDialog {
        viewModel: page.fixture.window
        modal: false
        dim: false
        Component.onCompleted: Qt.callLater(open)
    }
}
