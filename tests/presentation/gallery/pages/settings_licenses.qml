import QtQuick
import Nimbral

// The open-source licences page: every linked component and both fonts, each with version and licence.
GalleryFrame {
    id: page

    LicensesPage {
        viewModel: page.fixture.licenses
        modal: false
        dim: false
        Component.onCompleted: Qt.callLater(open)
    }
}
