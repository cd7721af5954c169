import QtQuick
import Nimbral

// A cast member without a usable photo: the name and, when known, the character's line (" • " and the character).
// It takes the keyboard's focus in its turn, as a portrait does, and shows an accent ring while it has it.
Rectangle {
    id: root

    property string name
    property string characterLine
    property int castIndex
    property real maximumWidth: 10000

    objectName: "cast_name_only_" + name + "_" + castIndex
    readonly property real textWidth: nameText.implicitWidth + (characterText.visible ? characterText.implicitWidth : 0)

    width: Math.min(maximumWidth, textWidth + 24)
    height: 30
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.05)
    border.width: activeFocus ? 1.75 : 1
    border.color: activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: name + characterLine
    Accessible.focusable: true

    Row {
        id: row
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter

        AppText {
            id: nameText
            objectName: "cast_chip_" + root.name
            width: Math.min(implicitWidth, row.width)
            value: root.name
            ownDirection: true
            role: TextRole.LabelLarge
            color: Theme.primaryText
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        AppText {
            id: characterText
            width: Math.min(implicitWidth, Math.max(0, row.width - nameText.width))
            visible: root.characterLine.length > 0
            value: root.characterLine
            role: TextRole.LabelLarge
            color: Theme.muted
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
