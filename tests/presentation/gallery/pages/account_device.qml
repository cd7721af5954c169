import QtQuick
import Nimbral

// The account and device dialog of a linked device with a pairing code on screen, after a copy; English
// in every interface language.
GalleryFrame {
    id: page

    property bool settled: dialog.opened && page.fixture.account.confirmationCode.length > 0

    AccountDeviceDialog {
        id: dialog
        model: page.fixture.account
        modal: false
        dim: false
        Component.onCompleted: Qt.callLater(open)
    }
}
