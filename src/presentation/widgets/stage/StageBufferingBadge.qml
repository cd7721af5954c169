import QtQuick
import Nimbral

// A small badge in the top corner at the end of the reading direction; it takes no input.
Item {
    id: layer

    required property var status

    enabled: false

    Rectangle {
        objectName: "stage_buffering_badge"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.top: parent.top
        anchors.topMargin: layer.status.bufferingTopInset
        width: row.implicitWidth + 20
        height: 32
        radius: 8
        color: Qt.rgba(Theme.chrome.r, Theme.chrome.g, Theme.chrome.b, 0.85)
        border.width: 1
        border.color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.6)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            GlyphItem {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                glyph: GlyphItem.Renew
                color: Theme.warning

                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                    running: layer.visible
                }
            }
            AppText {
                objectName: "stage_buffering_text"
                anchors.verticalCenter: parent.verticalCenter
                value: layer.status.bufferingText
                role: TextRole.LabelMedium
                font.weight: Font.DemiBold
            }
        }
    }
}
