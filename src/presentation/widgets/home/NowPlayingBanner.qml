import QtQuick
import QtQuick.Layouts
import Nimbral

// The channel being played: its state badge, name and group, and Return, play/pause and Stop.
Rectangle {
    id: banner

    required property NowPlayingBannerViewModel viewModel
    readonly property nowPlayingBannerState state: viewModel.state

    objectName: "home_now_playing_banner"
    implicitHeight: Math.max(72, row.implicitHeight + 24)
    radius: 14
    color: Theme.surface
    border.width: 1
    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        Rectangle {
            Layout.preferredWidth: badgeRow.implicitWidth + 16
            Layout.preferredHeight: 26
            radius: 13
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)

            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 6

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: banner.state.dotColor
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    value: banner.state.badge
                    role: TextRole.CountCaption
                    color: Theme.accent
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            AppText {
                Layout.fillWidth: true
                value: banner.state.name
                ownDirection: true
                role: TextRole.TitleSmall
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            AppText {
                Layout.fillWidth: true
                visible: banner.state.group.length > 0
                value: banner.state.group
                ownDirection: true
                role: TextRole.BodySmall
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        FilledButton {
            objectName: "home_return_to_player_button"
            text: banner.state.returnLabel
            glyph: GlyphItem.PlayArrow
            onClicked: banner.viewModel.returnToPlayer()
        }
        OutlinedButton {
            objectName: "home_play_pause_button"
            visible: banner.state.playPauseShown
            text: banner.state.playPauseLabel
            glyph: banner.state.playPauseGlyph
            onClicked: banner.viewModel.togglePlayPause()
        }
        OutlinedButton {
            objectName: "home_stop_playback_button"
            text: banner.state.stopLabel
            glyph: GlyphItem.Stop
            onClicked: banner.viewModel.stop()
        }
    }
}
