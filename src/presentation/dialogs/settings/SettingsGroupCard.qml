import QtQuick
import Nimbral

// A card with a title, a subtitle and, under them at the start edge, an optional control.
SettingsCard {
    id: card

    property string title
    property string subtitle
    property alias trailing: trailingSlot.data
    property alias subtitleOwnDirection: texts.subtitleOwnDirection

    Column {
        width: parent.width
        spacing: 12

        SettingsCardTexts {
            id: texts
            width: parent.width
            title: card.title
            subtitle: card.subtitle
        }
        Item {
            id: trailingSlot
            // A column keeps its items at the left; the anchor follows the mirroring to the start edge.
            anchors.left: parent.left
            visible: children.length > 0
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
