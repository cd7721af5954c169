import QtQuick
import Nimbral

// The playback status as a small pill: a dot and the label in the status colour on a tint of it.
Rectangle {
    id: pill

    property string text
    property color tone

    implicitWidth: label.implicitWidth + 12 + 20
    implicitHeight: 24
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.2)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.55)

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        width: pill.width - 20
        spacing: 6

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: pill.tone
        }
        AppText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, row.width - 12)
            value: pill.text
            role: TextRole.LabelSmall
            color: pill.tone
            font.weight: Font.DemiBold
            font.letterSpacing: 0.6
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
