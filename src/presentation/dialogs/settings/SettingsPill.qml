import QtQuick
import Nimbral

// A small rounded badge; always left to right.
Rectangle {
    id: pill

    property string label
    property color tint: Theme.accent

    LayoutMirroring.enabled: false
    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 4
    radius: height / 2
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
    border.width: 1
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.35)

    AppText {
        id: text
        anchors.centerIn: parent
        value: pill.label
        role: TextRole.LabelMedium
        color: pill.tint
    }
}
