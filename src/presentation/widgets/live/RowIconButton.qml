import QtQuick
import Nimbral

// A glyph button inside a list row, drawn in the colour the row's state gives it, with its own tooltip.
ThemeButton {
    id: control

    glyphColor: Theme.muted
    property string toolTip

    kind: ButtonKind.Icon
    padding: 0

    contentItem: Item {
        GlyphItem {
            anchors.centerIn: parent
            width: control.glyphSize
            height: control.glyphSize
            glyph: control.glyph
            color: control.glyphColor
        }
    }
    background: Rectangle {
        radius: 6
        color: control.hovered ? Theme.hover : "transparent"
        border.width: control.visualFocus ? 1 : 0
        border.color: Theme.accent
    }

    ThemeToolTip {
        // A button its list has let go of keeps its hover; a new text, as a language change brings, would then
        // ask the tooltip open with no window to open in.
        visible: control.hovered && control.toolTip.length > 0 && control.Window.window !== null
        text: control.toolTip
    }
}
