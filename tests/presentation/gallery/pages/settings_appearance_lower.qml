import QtQuick
import Nimbral

// The settings window on its Appearance page scrolled to the switches, the sort orders and the theme card.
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
