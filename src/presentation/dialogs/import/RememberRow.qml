import QtQuick
import QtQuick.Templates as T
import Nimbral

// The remember choice: a check box with a title and an explanation in a bordered row that toggles as a
// whole; the border is highlighted while the choice is on.
T.AbstractButton {
    id: row

    property string title
    property string subtitle
    property string checkboxKey

    checkable: false
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 12
    implicitWidth: parent ? parent.width : 400
    implicitHeight: content.implicitHeight + topPadding + bottomPadding

    background: Rectangle {
        radius: 10
        color: row.checked ? Theme.accentTinted : (row.hovered && row.enabled ? Theme.hover : Theme.raised)
        border.width: row.visualFocus ? 2 : 1
        border.color: row.checked || row.visualFocus ? Theme.accent : Theme.outline
        opacity: row.enabled ? 1 : 0.6
    }

    contentItem: Item {
        id: content
        implicitHeight: Math.max(box.height, texts.implicitHeight)

        T.CheckBox {
            id: box
            objectName: row.checkboxKey
            anchors.left: parent.left
            y: 2
            width: 20
            height: 20
            enabled: row.enabled
            checked: row.checked
            focusPolicy: Qt.NoFocus
            // A press on the box is a press on the row.
            onClicked: row.clicked()
            indicator: Rectangle {
                width: 20
                height: 20
                radius: 5
                color: box.checked ? Theme.accent : "transparent"
                border.width: 2
                border.color: box.checked ? Theme.accent : Theme.secondaryText
                GlyphItem {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    visible: box.checked
                    glyph: GlyphItem.Check
                    color: Theme.onAccent
                }
            }
        }
        Column {
            id: texts
            anchors.left: box.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            spacing: 3

            AppText {
                width: parent.width
                value: row.title
                role: TextRole.LabelLarge
                wrapMode: Text.Wrap
            }
            AppText {
                width: parent.width
                value: row.subtitle
                role: TextRole.BodySmall
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
        }
    }
}
