import QtQuick
import Nimbral

// A small badge: its text in its colour on a faint fill with a border of the same colour.
Rectangle {
    id: badge

    property string value
    property color tint: Theme.accent

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.45)

    AppText {
        id: label
        anchors.centerIn: parent
        value: badge.value
        role: TextRole.LabelSmall
        color: badge.tint
    }
}
