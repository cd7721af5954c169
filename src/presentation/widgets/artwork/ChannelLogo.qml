import QtQuick
import Nimbral

// The 38 × 38 logo tile of a channel: the logo once it has loaded, the monogram while it loads, when it
// fails and when there is none to load.
Rectangle {
    id: root

    // An image://art source, or "" when the logo must not load.
    property string source
    property string monogram
    property bool active: false
    property bool deferring: false
    readonly property bool imageShown: logo.status === Image.Ready && logo.implicitWidth > 0
    // Asked for, and none came: the monogram stands in.
    readonly property bool failed: logo.source.toString().length > 0
                                   && (logo.status === Image.Error
                                       || (logo.status === Image.Ready && logo.implicitWidth <= 0))

    // A failure may have passed: the logo is asked for once more. While the pause after a passing failure lasts,
    // the artwork cache answers at once without a request.
    function askAgainIfFailed() {
        if (!failed)
            return
        logo.source = ""
        logo.source = Qt.binding(() => wanted.requested)
    }

    // Shown again after its pane or list was away.
    onVisibleChanged: if (visible) askAgainIfFailed()

    Connections {
        target: ArtworkRetry
        function onAskAgain() { root.askAgainIfFailed() }
    }

    implicitWidth: 38
    implicitHeight: 38
    radius: 7
    antialiasing: true
    color: active ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16) : Theme.raised
    border.width: 1
    border.color: active ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.55) : Theme.hairline

    DeferredImageSource {
        id: wanted
        source: root.source
        deferring: root.deferring
    }

    AppText {
        anchors.centerIn: parent
        visible: !root.imageShown
        value: root.monogram
        role: TextRole.TooltipLabel
        font: Theme.fontAt(13, 600, Display.textScale)
        color: root.active ? Theme.accent : Theme.secondaryText
    }

    Image {
        id: logo
        objectName: "channel_logo_image"
        anchors.fill: parent
        anchors.margins: 3
        visible: root.imageShown
        source: wanted.requested
        asynchronous: true
        cache: false
        smooth: true
        mipmap: false
        fillMode: Image.PreserveAspectFit
    }
}
