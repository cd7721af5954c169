import QtQuick
import Nimbral

// The source dialogs side by side: the sign-in form with its field errors and busy with its phases, the
// import form after a failed Xtream sign-in, and the direct stream form with its address error.
GalleryFrame {
    id: page

    XtreamLoginDialog {
        viewModel: page.fixture.errors
        modal: false
        dim: false
        x: 16
        y: 16
        width: 500
        Component.onCompleted: Qt.callLater(open)
    }
    XtreamLoginDialog {
        viewModel: page.fixture.busy
        modal: false
        dim: false
        x: 532
        y: 16
        width: 500
        Component.onCompleted: Qt.callLater(open)
    }
    PlaylistImportDialog {
        viewModel: page.fixture.fallback
        modal: false
        dim: false
        x: 1048
        y: 16
        width: 580
        Component.onCompleted: Qt.callLater(open)
    }
    DirectStreamDialog {
        viewModel: page.fixture.direct
        modal: false
        dim: false
        x: 1644
        y: 16
        width: 420
        Component.onCompleted: Qt.callLater(open)
    }
}
