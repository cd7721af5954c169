import QtQuick
import Nimbral

// The settings window on its Appearance page: language, large posters with their preview.
GalleryFrame {
    id: page

    SettingsDialog {
        viewModel: page.fixture.window
        modal: false
        dim: false
        Component.onCompleted: Qt.callLater(open)
    }
}
