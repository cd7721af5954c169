import QtQuick
import Nimbral

// A small rounded label in a state's colour, with an optional glyph before it.
Rectangle {
    id: badge

    property string text
    property int glyph: GlyphItem.None
    property color tint: Theme.accent
    property color fill: Qt.rgba(tint.r, tint.g, tint.b, 0.16)
    readonly property color tintedOutline: Qt.rgba(tint.r, tint.g, tint.b, 0.45)
    property color outline: tintedOutline
    // A badge that quotes a channel's name is cut with an ellipsis where its column ends.
    property real maximumWidth: Number.POSITIVE_INFINITY

    width: face.implicitWidth + 14
    height: face.implicitHeight + 6
    radius: 5
    color: fill
    border.color: outline

    Row {
        id: face
        anchors.centerIn: parent
        spacing: 5

        GlyphItem {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            visible: badge.glyph !== GlyphItem.None
            width: 12
            height: 12
            glyph: badge.glyph
            color: badge.tint
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth,
                                        badge.maximumWidth - 14 - (mark.visible ? mark.width + face.spacing : 0)))
            elide: Text.ElideRight
            maximumLineCount: 1
            value: badge.text
            role: TextRole.TooltipLabel
            font: Theme.fontAt(11, 700, Display.textScale, 0.4)
            color: badge.tint
        }
    }
}
