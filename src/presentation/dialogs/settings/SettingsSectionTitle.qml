import QtQuick
import Nimbral

// A page's heading: the title over its subtitle.
Column {
    property string title
    property string subtitle

    spacing: 4

    AppText {
        width: parent.width
        value: parent.title
        role: TextRole.TitleLarge
        wrapMode: Text.Wrap
    }
    AppText {
        width: parent.width
        value: parent.subtitle
        role: TextRole.BodySmall
        wrapMode: Text.Wrap
    }
}
