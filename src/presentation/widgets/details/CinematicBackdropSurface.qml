import QtQuick
import Qt5Compat.GraphicalEffects
import Nimbral

// The hero's backdrop: the image over a teal glow that shows until its first frame and when it fails, a
// scrim darkest on the start side where the text sits, and a scrim that fades into the page at the bottom.
// The old image stays until a new one is ready.
Item {
    id: root

    // An image://art source, or "" for the glow alone.
    property string source
    property bool cached: false

    readonly property bool mirrored: LayoutMirroring.enabled
    readonly property bool imageShown: source.length > 0 && front.ready && front.source.toString() === source
    property bool frontIsA: true
    readonly property Image front: frontIsA ? imageA : imageB
    readonly property Image back: frontIsA ? imageB : imageA

    clip: true

    function request() {
        if (source.length === 0) {
            imageA.source = ""
            imageB.source = ""
        } else if (front.source.toString() !== source) {
            back.source = source
        }
    }

    function settled(image) {
        if (image !== back || !image.ready)
            return
        frontIsA = !frontIsA
        back.source = ""
    }

    onSourceChanged: request()
    Component.onCompleted: request()

    RadialGradient {
        objectName: "details_backdrop_fallback_gradient"
        anchors.fill: parent
        visible: !root.imageShown
        horizontalOffset: (root.mirrored ? -1 : 1) * width * 0.18
        verticalOffset: -height * 0.18
        horizontalRadius: width * 0.75
        verticalRadius: height * 1.1
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#1C4A52" }
            GradientStop { position: 0.45; color: "#10262C" }
            GradientStop { position: 1.0; color: Theme.canvas }
        }
    }

    // Covers the area, aligned a little above the centre.
    component CoverImage: Image {
        readonly property bool ready: status === Image.Ready && implicitWidth > 0
        readonly property real coverScale: ready ? Math.max(root.width / implicitWidth, root.height / implicitHeight) : 1
        width: ready ? implicitWidth * coverScale : root.width
        height: ready ? implicitHeight * coverScale : root.height
        x: (root.width - width) / 2
        y: (root.height - height) * (1 - 0.22) / 2
        visible: ready && source.toString() === root.source
        asynchronous: !root.cached
        cache: false
        smooth: true
        fillMode: Image.Stretch
    }

    CoverImage {
        id: imageA
        objectName: root.frontIsA ? "details_backdrop_image" : ""
        z: root.frontIsA ? 2 : 1
        onStatusChanged: root.settled(imageA)
    }
    CoverImage {
        id: imageB
        objectName: root.frontIsA ? "" : "details_backdrop_image"
        z: root.frontIsA ? 1 : 2
        onStatusChanged: root.settled(imageB)
    }

    Rectangle {
        objectName: "details_backdrop_horizontal_gradient"
        anchors.fill: parent
        z: 3
        // Gradients do not follow the layout direction: the start side is turned round by hand.
        transform: Scale {
            xScale: root.mirrored ? -1 : 1
            origin.x: root.width / 2
        }
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0.94) }
            GradientStop { position: 0.45; color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0.72) }
            GradientStop { position: 1.0; color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0.12) }
        }
    }
    Rectangle {
        objectName: "details_backdrop_vertical_gradient"
        anchors.fill: parent
        z: 4
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0.0) }
            GradientStop { position: 0.6; color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0.35) }
            GradientStop { position: 1.0; color: Theme.canvas }
        }
    }
}
