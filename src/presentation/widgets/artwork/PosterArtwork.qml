import QtQuick
import Qt5Compat.GraphicalEffects
import Nimbral

// A poster: the image, or a drawn placeholder (monogram disc, title, subtitle) while it loads and when it
// cannot. A new image fades in over the old one, which stays until the new one is ready.
Item {
    id: root

    // An image://art source, or "" when the poster must not load.
    property string source
    // The image is already decoded in the artwork cache: it shows at once, without a fade.
    property bool imageCached: false
    property string monogram
    property string title
    property string subtitle
    property real borderRadius: 0
    property int cacheWidth: 300
    property bool deferring: false
    // A reused cell of a list shows another item when its source changes: the old image goes at once
    // instead of staying until the new one is ready.
    property bool dropOnChange: false

    readonly property placeholderLook look: ArtworkPlaceholders.look(cacheWidth)
    readonly property bool imageShown: front.source.toString().length > 0 && front.ready
    readonly property bool loading: wanted.requested.length > 0 && !imageShown && !failed
    property bool failed: false
    property bool frontIsA: true
    readonly property Image front: frontIsA ? imageA : imageB
    readonly property Image back: frontIsA ? imageB : imageA

    DeferredImageSource {
        id: wanted
        source: root.source
        deferring: root.deferring
        onRequestedChanged: root.request(requested)
    }

    function request(source) {
        failed = false
        if (source.length === 0 || root.dropOnChange) {
            fade.stop()
            imageA.source = ""
            imageB.source = ""
        }
        if (source.length === 0)
            return
        if (front.source.toString() !== source) {
            back.opacity = 0
            back.source = source
        } else {
            back.source = ""
        }
    }

    function backSettled(image) {
        if (image !== back || image.status !== Image.Ready || image.source.toString().length === 0)
            return
        if (image.implicitWidth <= 0) {
            imageA.source = ""
            imageB.source = ""
            failed = true
            return
        }
        frontIsA = !frontIsA
        fade.stop()
        fade.target = image
        fade.duration = root.imageCached ? 0 : Theme.duration(150, root.Display.reduceMotion)
        fade.start()
    }

    Component.onCompleted: request(wanted.requested)

    // A failure may have passed: the poster is asked for once more. While the pause after a passing failure
    // lasts, the artwork cache answers at once without a request.
    function askAgainIfFailed() {
        if (failed && wanted.requested.length > 0)
            request(wanted.requested)
    }

    // Shown again after its pane or page was away.
    onVisibleChanged: if (visible) askAgainIfFailed()

    Connections {
        target: ArtworkRetry
        function onAskAgain() { root.askAgainIfFailed() }
    }

    layer.enabled: borderRadius > 0
    layer.effect: OpacityMask {
        maskSource: Rectangle {
            width: root.width
            height: root.height
            radius: root.borderRadius
        }
    }

    DiagonalGradient {
        anchors.fill: parent
        startColor: "#172030"
        endColor: "#0E131D"
    }

    DiagonalGradient {
        id: placeholder
        objectName: "poster_placeholder"
        anchors.fill: parent
        visible: !root.imageShown
        startColor: "#1A2436"
        endColor: "#0D121B"

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: root.look.inset
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.look.discDiameter
                height: width
                radius: width / 2
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, root.loading ? 0.16 : 0.12)
                border.width: 1
                border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, root.loading ? 0.55 : 0.35)

                AppText {
                    anchors.centerIn: parent
                    value: root.monogram
                    role: TextRole.TooltipLabel
                    font: Theme.fontAt(root.look.monogramFontSize, 600, parent.Display.textScale, 0.5)
                    color: Theme.accent
                }
            }
            Item { width: 1; height: 10 }
            AppText {
                objectName: "poster_placeholder_title"
                width: parent.width
                value: root.title
                ownDirection: true
                role: TextRole.TooltipLabel
                font: Theme.fontAt(root.look.titleFontSize, 600, Display.textScale)
                // The font's own line spacing: a fixed height let the lines of a right-to-left title overlap.
                color: Theme.secondaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item { width: 1; height: 4; visible: subtitleText.visible }
            AppText {
                id: subtitleText
                objectName: "poster_placeholder_subtitle"
                width: parent.width
                visible: root.subtitle.length > 0
                value: root.subtitle
                role: TextRole.TooltipLabel
                font: Theme.fontAt(root.look.subtitleFontSize, 400, Display.textScale)
                color: Theme.muted
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }

    Image {
        id: imageA
        readonly property bool ready: status === Image.Ready && implicitWidth > 0
        anchors.fill: parent
        z: root.frontIsA ? 2 : 1
        asynchronous: true
        cache: false
        smooth: true
        fillMode: Image.PreserveAspectCrop
        onStatusChanged: root.backSettled(imageA)
    }
    Image {
        id: imageB
        readonly property bool ready: status === Image.Ready && implicitWidth > 0
        anchors.fill: parent
        z: root.frontIsA ? 1 : 2
        asynchronous: true
        cache: false
        smooth: true
        fillMode: Image.PreserveAspectCrop
        onStatusChanged: root.backSettled(imageB)
    }

    NumberAnimation {
        id: fade
        property: "opacity"
        from: 0
        to: 1
        easing.type: Easing.OutCubic
        onFinished: {
            if (root.back.source.toString() !== root.front.source.toString())
                root.back.source = ""
        }
    }
}
