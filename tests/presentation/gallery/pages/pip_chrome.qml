import QtQuick
import Nimbral

// The picture-in-picture window's chrome over a stand-in picture.
GalleryFrame {
    id: page

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#1B3A4B" }
            GradientStop { position: 1; color: "#0B1620" }
        }
    }
    PipChrome {
        anchors.fill: parent
        model: page.fixture.chrome
    }
}
