import QtQuick
import Nimbral

// One control of the picture-in-picture chrome: its glyph in the control's colour, a label when it has one
// (then on the accent-tinted fill), and its tooltip, which a disabled control shows as well.
Item {
    id: root

    required property var control
    property string key
    property real glyphSize: 18
    property real minimumSize: 26
    property bool tonal: control.label.length > 0
    signal activated()

    visible: control.shown
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    HoverHandler { id: hover }

    ThemeButton {
        id: button

        objectName: root.key
        anchors.fill: parent
        kind: ButtonKind.Icon
        enabled: root.control.enabled
        padding: 4
        leftPadding: root.tonal ? 8 : 4
        rightPadding: leftPadding
        implicitWidth: Math.max(root.minimumSize, implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(root.minimumSize, implicitContentHeight + topPadding + bottomPadding)
        onClicked: root.activated()

        contentItem: Item {
            implicitWidth: row.implicitWidth
            implicitHeight: row.implicitHeight

            Row {
                id: row
                anchors.centerIn: parent
                spacing: 5

                GlyphItem {
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.glyphSize
                    height: root.glyphSize
                    glyph: root.control.icon
                    color: root.control.color
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.control.label.length > 0
                    value: root.control.label
                    font: Theme.fontAt(10.5, 600, Display.textScale)
                    // A box a little taller than the letters with the line centred in it: the bars are too low for a
                    // role's line height or for the tall line of the Arabic font.
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1
                    height: Math.round(10.5 * 1.35 * Display.textScale)
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.primaryText
                    maximumLineCount: 1
                }
            }
        }
        background: Rectangle {
            radius: 7
            color: root.tonal ? (button.hovered ? Theme.hover : Theme.accentTinted)
                              : (button.hovered || button.visualFocus ? Theme.hover : "transparent")
            border.width: button.visualFocus ? 1 : 0
            border.color: Theme.accent
        }
    }

    ThemeToolTip {
        visible: hover.hovered && root.control.tooltip.length > 0
        text: root.control.tooltip
    }
}
