import QtQuick
import Nimbral

// A card's header line in the accent colour above the next episode's title.
Item {
    id: texts

    property string header
    property string headerName
    property string title
    property string titleName
    property bool full: true
    property bool compact: false

    // The header's width on one line, uncut.
    readonly property real headerWidth: headerText.implicitWidth
    implicitWidth: Math.max(headerText.implicitWidth, titleText.implicitWidth)
    implicitHeight: column.implicitHeight

    Column {
    id: column
    width: parent.width
    spacing: 2

    AppText {
        id: headerText
        objectName: texts.headerName
        width: parent.width
        value: texts.header
        role: texts.full ? TextRole.CountCaption : TextRole.StageFigure
        color: Theme.accent
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    AppText {
        id: titleText
        objectName: texts.titleName
        width: parent.width
        value: texts.title
        role: texts.full ? TextRole.TitleSmall : TextRole.LabelMedium
        color: Theme.primaryText
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        maximumLineCount: texts.full && !texts.compact ? 2 : 1
    }
    }
}
