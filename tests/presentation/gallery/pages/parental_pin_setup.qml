import QtQuick
import Nimbral

// The parental PIN dialog setting up a PIN whose confirmation differs: the mismatch in its error strip.
GalleryFrame {
    id: page

    ParentalPinDialog {
        viewModel: page.fixture.pin
        modal: false
        dim: false
        Component.onCompleted: Qt.callLater(open)
    }
}
