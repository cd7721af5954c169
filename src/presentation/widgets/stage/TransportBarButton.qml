import QtQuick
import Nimbral

// One control of the transport bar: its glyph in the control's colour, a label when it has one (then
// outlined), and its tooltip, which a disabled control shows as well.
Item {
    id: root

    required property var control
    property string key
    property bool dense: false
    property bool tonal: false
    property real glyphSize: 20
    property alias button: button
    // Drawn in place of the glyph when the control has none of the shared set.
    property Component customGlyph: null
    signal activated()

    visible: control.shown
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    HoverHandler { id: hover }

    ThemeButton {
        id: button
        readonly property bool styledPushButton: true

        objectName: root.key
        anchors.fill: parent
        kind: root.control.label.length > 0 ? ButtonKind.Outlined : ButtonKind.Icon
        enabled: root.control.enabled
        padding: root.control.label.length > 0 ? 6 : (root.dense ? 4 : 6)
        leftPadding: root.control.label.length > 0 ? 8 : padding
        rightPadding: leftPadding
        implicitWidth: Math.max(root.tonal ? 40 : (root.dense ? 28 : 32), implicitContentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(root.tonal ? 34 : (root.dense ? 28 : 32), implicitContentHeight + topPadding + bottomPadding)
        onClicked: root.activated()

        contentItem: Item {
            implicitWidth: row.implicitWidth
            implicitHeight: row.implicitHeight

            Row {
                id: row
                anchors.centerIn: parent
                spacing: 6

                GlyphItem {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.control.icon !== GlyphItem.None
                    width: root.glyphSize
                    height: root.glyphSize
                    glyph: root.control.icon
                    color: root.control.color
                }
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: root.customGlyph !== null
                    visible: active
                    sourceComponent: root.customGlyph
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.control.label.length > 0
                    value: root.control.label
                    role: TextRole.LabelLarge
                    color: root.control.enabled ? Theme.primaryText : Theme.muted
                    maximumLineCount: 1
                }
            }
        }
        background: Rectangle {
            radius: 8
            color: root.tonal ? (button.hovered ? Theme.hover : Theme.accentTinted)
                              : (button.hovered || button.visualFocus ? Theme.hover : "transparent")
            border.width: root.control.label.length > 0 || button.visualFocus ? 1 : 0
            border.color: button.visualFocus ? Theme.accent : (root.control.enabled ? Theme.outline : Theme.hairline)
        }
    }

    ThemeToolTip {
        visible: hover.hovered && root.control.tooltip.length > 0
        text: root.control.tooltip
    }
}
