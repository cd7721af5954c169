import QtQuick
import QtQuick.Templates as T
import Nimbral

// One stream format choice: a radio mark, a title and a line under it; a change of selection animates.
T.AbstractButton {
    id: chip

    property string title
    property string subtitle
    property bool selected: false

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 12
    implicitHeight: content.implicitHeight + topPadding + bottomPadding

    background: Rectangle {
        radius: 10
        color: chip.selected ? Theme.accentTinted : (chip.hovered && chip.enabled ? Theme.hover : Theme.raised)
        border.width: chip.selected || chip.visualFocus ? 2 : 1
        border.color: chip.selected || chip.visualFocus ? Theme.accent : Theme.outline
        opacity: chip.enabled ? 1 : 0.6
        Behavior on color { ColorAnimation { duration: Theme.duration(200, Display.reduceMotion) } }
        Behavior on border.color { ColorAnimation { duration: Theme.duration(200, Display.reduceMotion) } }
    }

    contentItem: Item {
        id: content
        implicitHeight: Math.max(radio.height, texts.implicitHeight)

        Rectangle {
            id: radio
            anchors.left: parent.left
            y: 2
            width: 18
            height: 18
            radius: 9
            color: "transparent"
            border.width: 2
            border.color: chip.selected ? Theme.accent : Theme.secondaryText
            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                color: Theme.accent
                opacity: chip.selected ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Theme.duration(200, Display.reduceMotion) } }
            }
        }
        Column {
            id: texts
            anchors.left: radio.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            spacing: 2

            AppText {
                width: parent.width
                value: chip.title
                role: TextRole.LabelLarge
                elide: Text.ElideRight
            }
            AppText {
                width: parent.width
                value: chip.subtitle
                role: TextRole.BodySmall
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
        }
    }
}
