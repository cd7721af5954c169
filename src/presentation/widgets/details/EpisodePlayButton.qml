import QtQuick
import Nimbral

// An episode row's play button: filled with the accent while the episode plays, else a dark tinted button
// with accent text. It stays pressable while playing.
ThemeButton {
    id: control

    readonly property bool styledPushButton: true
    property bool playing: false

    kind: ButtonKind.Filled
    glyph: GlyphItem.PlayArrow
    leftPadding: 12
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            GlyphItem {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                glyph: control.glyph
                color: control.playing ? Theme.onAccent : Theme.accent
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                value: control.text
                role: TextRole.StrongButtonLabel
                color: control.playing ? Theme.onAccent : Theme.accent
            }
        }
    }
    background: Rectangle {
        radius: 8
        color: control.playing ? (control.hovered ? Theme.accentHighlight : Theme.accent)
                               : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, control.hovered ? 0.2 : 0.12)
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.primaryText
                                          : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
    }
}
