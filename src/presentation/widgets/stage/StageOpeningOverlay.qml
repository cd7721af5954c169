import QtQuick
import QtQuick.Controls.Basic as Basic
import Nimbral

// While a stream connects: the stage shows faintly through a dark scrim under a card with a spinner.
Rectangle {
    id: overlay

    required property var status
    required property StageStatusViewModel statusModel

    objectName: "stage_opening_overlay"
    color: "#CC06080C"

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(440, overlay.width - 48)
        height: column.implicitHeight + 48
        radius: 14
        color: Theme.surface
        border.width: 1
        border.color: Theme.outline

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 14

            Basic.BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                implicitWidth: 30
                implicitHeight: 30
                palette.dark: Theme.accent
                running: overlay.visible
            }
            AppText {
                objectName: "stage_connecting_text"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: overlay.status.connectingText
                role: TextRole.TitleMedium
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            TextButton {
                objectName: "stage_cancel_opening_button"
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: GlyphItem.Cross
                text: overlay.status.cancelLabel
                onClicked: overlay.statusModel.cancelOpening()
            }
        }
    }
}
