import QtQuick
import Nimbral

// An outlined companion action in the accent colour: cloud reload (a ring while syncing) or account and
// device.
OutlinedButton {
    id: control

    property bool busy: false
    property string toolTip
    property real labelMaxWidth: 10000

    contentItem: Row {
        spacing: 6

        Item {
            width: control.glyphSize
            height: control.glyphSize
            anchors.verticalCenter: parent.verticalCenter

            GlyphItem {
                anchors.fill: parent
                visible: !control.busy
                glyph: control.glyph
                color: control.enabled ? Theme.accent : Theme.muted
            }
            SearchProgressRing {
                anchors.centerIn: parent
                width: control.glyphSize - 4
                height: control.glyphSize - 4
                visible: control.busy
            }
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, control.labelMaxWidth)
            value: control.text
            role: TextRole.LabelMedium
            color: control.enabled ? Theme.accent : Theme.muted
            elide: Text.ElideRight
            // The font's own line spacing keeps Arabic labels centred on the icon.
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1
        }
    }

    ThemeToolTip {
        visible: control.hovered && control.toolTip.length > 0
        text: control.toolTip
    }
}
