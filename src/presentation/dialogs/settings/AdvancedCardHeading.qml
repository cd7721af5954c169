import QtQuick
import Nimbral

// A card's icon and title, with an optional small pill after the title.
Row {
    id: heading

    property int glyph: GlyphItem.None
    property color glyphColor: Theme.accent
    property string title
    property string pill

    spacing: 10

    GlyphItem {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        glyph: heading.glyph
        color: heading.glyphColor
    }
    AppText {
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, heading.width - icon.width - heading.spacing
                                       - (badge.visible ? badge.width + heading.spacing : 0))
        value: heading.title
        role: TextRole.TitleSmall
        elide: Text.ElideRight
    }
    SettingsPill {
        id: badge
        visible: heading.pill.length > 0
        anchors.verticalCenter: parent.verticalCenter
        label: heading.pill
        tint: Theme.warning
    }
}
