import QtQuick
import Nimbral

// The home screen with its pane slots, over the workspace its page arranged.
GalleryFrame {
    id: page

    HomeScreen {
        anchors.fill: parent
        homeState: page.fixture.homeState
        workspace: page.fixture.workspace
        dialogRouter: page.fixture.dialogRouter
    }
}
