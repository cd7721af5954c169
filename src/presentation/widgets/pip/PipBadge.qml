import QtQuick
import Nimbral

// A small outlined badge of the picture-in-picture top bar.
Rectangle {
    id: badge

    property string value
    property color tint: Theme.accent
    property real fillOpacity: 0.16
    property real borderOpacity: 0.55

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.height + 4
    radius: 4
    color: Qt.rgba(tint.r, tint.g, tint.b, fillOpacity)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, borderOpacity)

    AppText {
        id: label
        anchors.centerIn: parent
        value: badge.value
        font: Theme.fontAt(9.5, 600, Display.textScale)
        // A box a little taller than the letters with the line centred in it: the bars are too low for a
        // role's line height or for the tall line of the Arabic font.
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1
        height: Math.round(9.5 * 1.35 * Display.textScale)
        verticalAlignment: Text.AlignVCenter
        color: badge.tint
    }
}
