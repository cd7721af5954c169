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
