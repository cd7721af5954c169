import QtQuick
import Nimbral

// A compact icon button of the top bar: its glyph in the given colour, or a turning ring while busy, and
// its tooltip on hover.
IconButton {
    id: control

    property color tint: Theme.accent
    property bool busy: false
    property string toolTip

    implicitWidth: 36
    implicitHeight: 36
    padding: 0

    contentItem: Item {
        implicitWidth: 20
        implicitHeight: 20

        GlyphItem {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: !control.busy
            glyph: control.glyph
            color: control.enabled ? control.tint : Theme.muted
        }
        SearchProgressRing {
            anchors.centerIn: parent
            width: 16
            height: 16
            visible: control.busy
        }
    }

    ThemeToolTip {
        visible: control.hovered && control.toolTip.length > 0
        text: control.toolTip
    }
}
