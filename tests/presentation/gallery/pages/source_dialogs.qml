import QtQuick
import Nimbral

// The manage dialog with an active Xtream account (its account block, a refresh running) and a session-only
// cloud playlist; beside it the guide channel mapping dialog of a mapped channel.
GalleryFrame {
    id: page

    ManageSourcesDialog {
        viewModel: page.fixture.manage
        modal: false
        dim: false
        x: 16
        y: 16
        width: 740
        Component.onCompleted: Qt.callLater(open)
    }
    EpgChannelMappingDialog {
        viewModel: page.fixture.mapping
        modal: false
        dim: false
        x: 772
        y: 16
        width: 600
        Component.onCompleted: Qt.callLater(open)
    }
}
