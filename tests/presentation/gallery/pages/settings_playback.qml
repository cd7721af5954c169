import QtQuick
import Nimbral

// The settings window on its Playback page: parental control active and locked, two manual locks,
// a saved PiP position and the diagnostics dot on Advanced.
GalleryFrame {
    id: page

    SettingsDialog {
        viewModel: page.fixture.window
        modal: false
        dim: false
        Component.onCompleted: Qt.callLater(open)
        // The parental card and the PiP card sit below the fold.
        onOpened: Qt.callLater(() => pageScroller.contentY = pageScroller.contentHeight - pageScroller.height)
    }
}
