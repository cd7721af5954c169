import QtQuick
import Nimbral

// One offered guide channel: radio mark, name, and its id in a monospace face, left to right.
Rectangle {
    id: row

    required property string channelId
    required property string displayName
    required property bool selected

    signal chosen(string channelId)

    objectName: "epg_mapping_row_" + channelId
    height: 48
    color: selected ? Theme.accentTinted : (tap.hovered ? Theme.hover : "transparent")

    HoverHandler { id: tap }
    TapHandler { onTapped: row.chosen(row.channelId) }

    GlyphItem {
        id: mark
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        glyph: row.selected ? GlyphItem.RadioChecked : GlyphItem.RadioUnchecked
        color: row.selected ? Theme.accent : Theme.muted
    }
    AppText {
        anchors.left: mark.right
        anchors.leftMargin: 10
        anchors.right: idText.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        value: row.displayName
        ownDirection: true
        role: row.selected ? TextRole.TitleSmall : TextRole.BodyMedium
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        id: idText
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, row.width * 0.45)
        text: "\u200E" + row.channelId
        textFormat: Text.PlainText
        font.family: "monospace"
        font.pixelSize: Math.round(13 * Display.textScale)
        color: Theme.secondaryText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
}
