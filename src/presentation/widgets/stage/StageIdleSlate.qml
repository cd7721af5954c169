import QtQuick
import Nimbral

// Before anything plays: an opaque panel with the next step, for a loaded playlist or for none.
Rectangle {
    id: slate

    required property var status

    objectName: "stage_idle_slate"
    color: Theme.canvas

    Column {
        anchors.centerIn: parent
        width: Math.min(slate.width - 64, slate.status.slateHasPlaylist ? 560 : 480)
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            radius: 36
            color: slate.status.slateHasPlaylist ? Theme.surface : "transparent"
            border.width: slate.status.slateHasPlaylist ? 1 : 0
            border.color: Theme.outline

            GlyphItem {
                anchors.centerIn: parent
                width: 36
                height: 36
                glyph: slate.status.slateHasPlaylist ? GlyphItem.LiveTv : GlyphItem.TvOff
                color: slate.status.slateHasPlaylist ? Theme.accent : Theme.muted
            }
        }
        AppText {
            objectName: "stage_idle_title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: slate.status.slateTitle
            role: TextRole.TitleLarge
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: slate.status.slateSubtitle
            role: TextRole.BodyMedium
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
        AppText {
            visible: slate.status.slateHint.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: slate.status.slateHint
            role: TextRole.BodySmall
            color: Theme.muted
            wrapMode: Text.Wrap
        }
    }
}
