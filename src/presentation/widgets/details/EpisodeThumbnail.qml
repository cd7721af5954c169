import QtQuick
import Nimbral

// An episode's still with its code: the image when one loads, else a dark slate with a screen icon; a shade
// towards the bottom, the code badge at the bottom start, an equaliser badge while playing and the
// progress along the bottom edge.
Rectangle {
    id: root

    property string episodeId
    // An image://art source, or "" for the slate alone.
    property string source
    property bool cached: false
    property string code
    property bool playing: false
    property bool hasProgress: false
    property real progress: 0

    readonly property bool imageShown: image.status === Image.Ready && image.source.toString().length > 0

    objectName: "episode_thumb_container_" + episodeId
    radius: 8
    clip: true
    color: "#0E131D"
    border.width: 1
    border.color: playing ? Theme.accent : Theme.outline

    onSourceChanged: {
        fade.stop()
        image.opacity = 1
    }

    DiagonalGradient {
        objectName: "episode_thumb_fallback_" + root.episodeId
        anchors.fill: parent
        anchors.margins: 1
        visible: !root.imageShown
        startColor: "#1A2436"
        endColor: "#0B0F17"

        GlyphItem {
            anchors.centerIn: parent
            width: 22
            height: 22
            glyph: GlyphItem.Television
            color: Qt.rgba(Theme.muted.r, Theme.muted.g, Theme.muted.b, 0.6)
        }
    }

    Image {
        id: image
        objectName: "episode_thumb_image_" + root.episodeId
        anchors.fill: parent
        anchors.margins: 1
        visible: root.imageShown
        source: root.source
        asynchronous: !root.cached
        cache: false
        smooth: true
        fillMode: Image.PreserveAspectCrop
        onStatusChanged: {
            if (status !== Image.Ready || root.cached)
                return
            fade.duration = Theme.duration(150, root.Display.reduceMotion)
            if (fade.duration > 0)
                fade.restart()
        }

        NumberAnimation {
            id: fade
            target: image
            property: "opacity"
            from: 0
            to: 1
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        gradient: Gradient {
            GradientStop { position: 0.4; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.6) }
        }
    }

    // Codes read left to right in every language.
    Rectangle {
        objectName: "episode_thumb_code_" + root.episodeId
        anchors.left: parent.left
        anchors.leftMargin: 6
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.hasProgress ? 6 : 5
        width: codeText.implicitWidth + 8
        height: codeText.implicitHeight + 2
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.72)

        AppText {
            id: codeText
            LayoutMirroring.enabled: false
            anchors.centerIn: parent
            value: root.code
            role: TextRole.BadgeCompact
            color: root.playing ? Theme.accent : Theme.primaryText
        }
    }

    Rectangle {
        objectName: "episode_thumb_playing_" + root.episodeId
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.top: parent.top
        anchors.topMargin: 5
        visible: root.playing
        width: 18
        height: 18
        radius: 9
        color: Theme.accent

        // An equaliser of three bars.
        Row {
            anchors.centerIn: parent
            spacing: 1.5
            Repeater {
                model: [5, 9, 6]
                Rectangle {
                    required property int modelData
                    anchors.bottom: parent.bottom
                    width: 2
                    height: modelData
                    radius: 1
                    color: Theme.onAccent
                }
            }
        }
    }

    Item {
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 1
        height: 3
        visible: root.hasProgress

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(1, 1, 1, 0.18)
        }
        Rectangle {
            objectName: "episode_thumb_progress_" + root.episodeId
            width: parent.width * Math.max(0, Math.min(1, root.progress))
            height: parent.height
            color: Theme.accent
        }
    }
}
