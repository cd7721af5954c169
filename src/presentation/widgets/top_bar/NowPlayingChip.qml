import QtQuick
import Nimbral

// What is playing while another section is on screen: the channel, a way back to it and a stop control.
Rectangle {
    id: chip

    required property topBarState barState

    signal returnRequested()
    signal stopRequested()

    objectName: "top_bar_now_playing_chip"
    implicitWidth: content.implicitWidth + 16
    implicitHeight: 34
    radius: 17
    color: Theme.accentTinted
    border.width: 1
    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 6

        GlyphItem {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            glyph: GlyphItem.PlayCircle
            color: Theme.accent
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 130)
            value: chip.barState.nowPlayingName
            ownDirection: true
            role: TextRole.LabelMedium
            color: Theme.primaryText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        TextButton {
            objectName: "top_bar_return_to_player_button"
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 28
            leftPadding: 6
            rightPadding: 6
            contentItem: AppText {
                width: Math.min(implicitWidth, 96)
                verticalAlignment: Text.AlignVCenter
                value: chip.barState.playerLabel
                role: TextRole.TabLabelSelected
                color: Theme.accent
                elide: Text.ElideRight
            }
            onClicked: chip.returnRequested()
        }
        TopBarIconButton {
            objectName: "top_bar_stop_playback_button"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 28
            implicitHeight: 28
            glyph: GlyphItem.Stop
            tint: Theme.secondaryText
            toolTip: chip.barState.stopTooltip
            onClicked: chip.stopRequested()
        }
    }
}
