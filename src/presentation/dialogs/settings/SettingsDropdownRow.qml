import QtQuick
import Nimbral

// A card with an icon, a title over a subtitle and a drop-down of {value, label} entries. Stacked, the box
// goes under the texts at full width. Disabled, the card is dimmed and the drop-down cannot open.
SettingsCard {
    id: card

    property int glyph: GlyphItem.None
    property string title
    property string subtitle
    property var entries: []
    property var currentValue
    property string dropdownKey
    property bool stacked: false

    signal chosen(var value)

    horizontalPadding: 16
    verticalPadding: 14
    opacity: enabled ? 1 : 0.5

    Item {
        width: parent.width
        implicitHeight: card.stacked ? texts.implicitHeight + 10 + box.implicitHeight
                                     : Math.max(texts.implicitHeight, box.implicitHeight)
        height: implicitHeight

        GlyphItem {
            id: icon
            anchors.left: parent.left
            y: card.stacked ? 2 : (texts.height - height) / 2
            width: 20
            height: 20
            glyph: card.glyph
            color: Theme.accent
        }
        SettingsCardTexts {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 14
            anchors.right: card.stacked ? parent.right : box.left
            anchors.rightMargin: card.stacked ? 0 : 14
            title: card.title
            subtitle: card.subtitle
        }
        SettingsComboBox {
            id: box
            objectName: card.dropdownKey
            // Positions are not mirrored as anchors are: the box goes to the end edge by hand.
            x: card.stacked || LayoutMirroring.enabled ? 0 : parent.width - width
            y: card.stacked ? texts.height + 10 : (texts.height - height) / 2
            width: card.stacked ? parent.width : implicitWidth
            enabled: card.enabled
            model: card.entries
            currentIndex: {
                for (let i = 0; i < card.entries.length; ++i)
                    if (card.entries[i].value === card.currentValue)
                        return i
                return -1
            }
            onActivated: index => {
                if (card.enabled)
                    card.chosen(card.entries[index].value)
            }
        }
    }
}
