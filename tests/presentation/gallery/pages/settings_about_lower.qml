import QtQuick
import Nimbral

// The settings window on its About page scrolled to the shortcut badges and the licences button.
GalleryFrame {
    id: page

    SettingsDialog {
        viewModel: page.fixture.window
        modal: false
        dim: false
        Component.onCompleted: Qt.callLater(open)
        onOpened: Qt.callLater(() => pageScroller.contentY = pageScroller.contentHeight - pageScroller.height)
    }
}
