import QtQuick
import Nimbral

// A card's title (16 semi-bold) over its subtitle (14).
Column {
    property string title
    property string subtitle
    // 16 semi-bold, or 13 semi-bold for a row inside a card.
    property int titleRole: TextRole.TitleSmall
    // A subtitle that may be fixed English runs in its own direction, so its full stops and bullets stay where its
    // language puts them; it still starts at the start edge.
    property bool subtitleOwnDirection: false

    spacing: 4

    AppText {
        width: parent.width
        value: parent.title
        role: parent.titleRole
        wrapMode: Text.Wrap
    }
    AppText {
        width: parent.width
        visible: parent.subtitle.length > 0
        ownDirection: parent.subtitleOwnDirection
        value: parent.subtitle
        role: TextRole.BodySmall
        wrapMode: Text.Wrap
    }
}
