import QtQuick
import Nimbral

// A small outlined badge on a poster; placed by its parent's mirroring, its text left to right in every
// language.
Item {
    id: badge

    property string text
    property color ink: Theme.accent
    property real fontSize: 11.5
    property real paddingHorizontal: 6
    property real paddingVertical: 2.5
    property string textKey

    width: box.width
    height: box.height

    Rectangle {
        id: box
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        width: label.implicitWidth + 2 * badge.paddingHorizontal
        height: label.implicitHeight + 2 * badge.paddingVertical
        radius: 6
        color: "#B3000000"
        border.width: 1
        border.color: Qt.rgba(badge.ink.r, badge.ink.g, badge.ink.b, 0.55)

        AppText {
            id: label
            objectName: badge.textKey
            anchors.centerIn: parent
            value: badge.text
            role: TextRole.LabelSmall
            font: Theme.fontAt(badge.fontSize, 700, Display.textScale)
            color: badge.ink
        }
    }
}
