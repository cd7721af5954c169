import QtQuick
import Nimbral

// A card with an icon, a title over a subtitle and a switch that shows `value`. The switch asks for the new
// value through `switched`; what it shows afterwards is what `value` then says, so a change the owner
// refuses leaves it where it was.
SettingsCard {
    id: card

    property int glyph: GlyphItem.None
    property string title
    property string subtitle
    property bool value
    property string switchKey

    signal switched(bool next)

    verticalPadding: 13

    Item {
        width: parent.width
        implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight)
        height: implicitHeight

        GlyphItem {
            id: icon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            glyph: card.glyph
            color: Theme.accent
        }
        SettingsCardTexts {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 14
            anchors.right: toggle.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            title: card.title
            subtitle: card.subtitle
        }
        ThemeSwitch {
            id: toggle
            objectName: card.switchKey
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: card.value
            onToggled: {
                const next = checked
                checked = Qt.binding(() => card.value)
                card.switched(next)
            }
        }
    }
}
