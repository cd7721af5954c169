import QtQuick
import Nimbral

// A line across the guide about its schedule: an icon, the message and a Retry button.
Rectangle {
    id: banner

    property string message
    property int glyph: GlyphItem.ErrorMark
    property color tint: Theme.error
    property real tintOpacity: 0.14
    property string retryLabel
    property string retryName
    property int verticalPadding: 8
    property int iconSpacing: 10
    signal retry()

    visible: message.length > 0
    implicitHeight: visible ? Math.max(content.implicitHeight, retryButton.implicitHeight) + 2 * verticalPadding : 0
    color: Qt.rgba(tint.r, tint.g, tint.b, tintOpacity)

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
    Row {
        id: content
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 36 - retryButton.width
        spacing: banner.iconSpacing

        GlyphItem {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            glyph: banner.glyph
            color: banner.tint
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 18 - banner.iconSpacing
            value: banner.message
            font: Theme.fontAt(13, 500, Display.textScale)
            color: banner.tint === Theme.error ? Theme.primaryText : banner.tint
            wrapMode: Text.Wrap
        }
    }
    TextButton {
        id: retryButton
        objectName: banner.retryName
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: banner.retryLabel
        glyph: GlyphItem.Renew
        glyphSize: 16
        onClicked: banner.retry()
    }
}
