import QtQuick
import Nimbral

// The content of the welcome card's two import buttons: their labels share one style on both.
Item {
    id: label

    property int glyph: GlyphItem.None
    property string text
    property color glyphColor: Theme.accent

    opacity: enabled ? 1 : 0.45
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 8

        GlyphItem {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            glyph: label.glyph
            color: label.glyphColor
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            value: label.text
            role: TextRole.CardTitle
            // The font's own line spacing: the tight fixed height of the style pushes Arabic glyphs down.
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1
        }
    }
}
