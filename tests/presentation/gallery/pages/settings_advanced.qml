import QtQuick
import Nimbral

// The settings window on its Advanced page scrolled to the diagnostics panel: telemetry of a playing
// Xtream channel, its guide diagnosis and log entries of every level.
GalleryFrame {
    id: page

    SettingsDialog {
        viewModel: page.fixture.window
        modal: false
        dim: false
        Component.onCompleted: Qt.callLater(open)
        // The panel's actions at the top, the log box's empty lower part cut off.
        onOpened: Qt.callLater(() => pageScroller.contentY = pageScroller.contentHeight - pageScroller.height - 130)
    }
}
