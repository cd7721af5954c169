import QtQuick
import Nimbral

// The favourite toggle: a filled amber star and "In Favorites", or an outlined star and the add text.
OutlinedButton {
    id: control

    property bool isFavorite: false

    objectName: "details_favorite_button"

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            GlyphItem {
                objectName: "details_favorite_glyph"
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                glyph: control.isFavorite ? GlyphItem.StarFilled : GlyphItem.Star
                color: control.isFavorite ? Theme.warning : Theme.primaryText
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                value: control.text
                role: control.metrics.labelRole
                color: control.isFavorite ? Theme.warning : Theme.primaryText
            }
        }
    }
}
