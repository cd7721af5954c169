import QtQuick
import Nimbral

// The window before any pane is built: the canvas and the home screen's empty stage.
GalleryFrame {
    id: page

    HomeScreen {
        anchors.fill: parent
        homeState: page.fixture.homeState
    }
}
