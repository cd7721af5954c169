import QtQuick
import Nimbral

// A small rounded label in a state's colour.
Rectangle {
    id: badge

    property string text
    property color tint: Theme.accent
    property color fill: Qt.rgba(tint.r, tint.g, tint.b, 0.16)
    readonly property color tintedOutline: Qt.rgba(tint.r, tint.g, tint.b, 0.45)
    property color outline: tintedOutline

    width: label.implicitWidth + 14
    height: label.implicitHeight + 6
    radius: 5
    color: fill
    border.color: outline

    AppText {
        id: label
        anchors.centerIn: parent
        value: badge.text
        role: TextRole.TooltipLabel
        font: Theme.fontAt(11, 700, Display.textScale, 0.4)
        color: badge.tint
    }
}
