import QtQuick
import Nimbral

// The settings window on its Audio & Subtitles page, scrolled to the size card and the tracks of the
// channel that plays.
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
