import QtQuick
import Nimbral

// An icon button whose glyph takes a colour of its own while enabled, with its tooltip, or a spinner
// instead of the glyph while `busy`.
ThemeButton {
    id: control

    property color tint: colors.foreground
    property string tooltip
    property bool busy: false

    kind: ButtonKind.Icon
    glyphSize: 20
    padding: 6

    contentItem: Item {
        implicitWidth: control.glyphSize
        implicitHeight: control.glyphSize

        GlyphItem {
            anchors.fill: parent
            visible: !control.busy
            glyph: control.glyph
            color: control.enabled ? control.tint : control.colors.foreground
        }
        // The glyph itself turns while busy: a canvas ring can miss its first frame in a popup.
        GlyphItem {
            id: turning

            anchors.centerIn: parent
            visible: control.busy
            width: 16
            height: 16
            glyph: control.glyph
            color: Theme.accent

            SteppedTurn {
                target: turning
                running: turning.visible && !Display.reduceMotion
            }
        }
    }

    ThemeToolTip {
        visible: control.hovered && control.tooltip.length > 0
        text: control.tooltip
    }
}
