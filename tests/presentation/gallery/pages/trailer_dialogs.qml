import QtQuick
import Nimbral

// The trailer dialog four times: loading, and its blocked, unavailable and missing-runtime panels.
GalleryFrame {
    id: page

    component Shown: TrailerDialog {
        modal: false
        dim: false
        anchors.centerIn: undefined
        stageSize: Qt.size(600, 337.5)
        Component.onCompleted: Qt.callLater(open)
    }

    // Grabbed once every dialog has finished its entrance.
    readonly property bool settled: loading.opened && blocked.opened && unavailable.opened && missingRuntime.opened

    Shown { id: loading; model: page.fixture.loading; x: 16; y: 16 }
    Shown { id: blocked; model: page.fixture.blocked; x: 632; y: 16 }
    Shown { id: unavailable; model: page.fixture.unavailable; x: 16; y: 426 }
    Shown { id: missingRuntime; model: page.fixture.missingRuntime; x: 632; y: 426 }
}
