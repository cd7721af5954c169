import QtQuick
import QtQuick.Templates as T
import Nimbral

// The settings drop-down: entries of {value, label}, each label on one line; no underline.
T.ComboBox {
    id: control

    textRole: "label"
    valueRole: "value"
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    implicitWidth: Math.max(160, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: mirrored ? 36 : 12
    rightPadding: mirrored ? 12 : 36

    contentItem: AppText {
        value: control.displayText
        role: TextRole.BodyMedium
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    indicator: GlyphItem {
        x: control.mirrored ? 8 : control.width - width - 8
        y: (control.height - height) / 2
        width: 20
        height: 20
        glyph: GlyphItem.ArrowDropDown
        color: Theme.secondaryText
    }
    background: Rectangle {
        radius: 8
        color: Theme.surface
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.accent : Theme.outline
    }
    delegate: T.ItemDelegate {
        id: entry
        required property int index
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 40
        leftPadding: 12
        rightPadding: 12
        highlighted: control.highlightedIndex === index
        contentItem: AppText {
            value: entry.modelData.label
            role: TextRole.BodyMedium
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        background: Rectangle { color: entry.highlighted ? Theme.hover : "transparent" }
    }
    popup: T.Popup {
        objectName: control.objectName + "_popup"
        // Takes the keys while open; the focus goes back where it was when it closes.
        focus: true
        y: control.height + 4
        width: control.width
        implicitHeight: Math.min(list.contentHeight, 320) + 8
        padding: 4
        contentItem: DropDownList {
            id: list
            comboBox: control
        }
        background: Rectangle {
            radius: 8
            color: Theme.raised
            border.width: 1
            border.color: Theme.outline
        }
    }
}
