import QtQuick
import Nimbral

// The stage's bottom bar: the live now/next strip or the seek bar over one row of controls. The seek bar
// and the row run left to right in every language, the strip mirrors on its own; a narrow bar wraps its row
// and drops the volume slider.
Rectangle {
    id: bar

    required property TransportBarViewModel model
    readonly property transportBarState st: model.state
    readonly property transportBarPosition pos: model.position
    readonly property real gap: st.medium ? 4 : 8

    objectName: "stage_transport_control_bar"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    color: Qt.rgba(Theme.chrome.r, Theme.chrome.g, Theme.chrome.b, 0.94)
    implicitHeight: column.implicitHeight + 8 + 10

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.hairline
    }

    Column {
        id: column
        x: 12
        y: 8
        width: parent.width - 24

        TransportLiveStrip {
            width: parent.width
            visible: bar.st.liveStripShown
            st: bar.st
            progress: bar.pos.nowProgress
            onOpenGuide: bar.model.openGuide()
        }
        Item {
            width: 1
            height: 8
            visible: bar.st.liveStripShown
        }

        ThemeSlider {
            objectName: "stage_seek_slider"
            width: parent.width
            height: 24
            leftPadding: 8
            rightPadding: 8
            visible: bar.st.onDemand
            enabled: bar.st.seekEnabled
            from: 0
            to: bar.pos.seekMaximum
            value: bar.pos.seekValue
            onMoved: bar.model.seek(value)
            onPressedChanged: bar.model.setDraggingSlider(pressed)
        }
        Item {
            width: 1
            height: 4
            visible: bar.st.onDemand
        }

        // One line, or three wrapped items when narrow: the left group, the time readout, the right group.
        Item {
            id: rowArea
            objectName: "stage_control_row"
            width: parent.width

            readonly property bool timeOnFirstLine: left.width + 4 + time.implicitWidth <= width
            readonly property real timeY: !bar.st.narrow || timeOnFirstLine ? 0 : left.height + 4
            readonly property real timeEnd: time.visible ? time.x + time.width : left.width
            readonly property bool rightFits: timeEnd + 4 + right.width <= width
            readonly property real rightY: !bar.st.narrow ? 0
                                           : (rightFits ? (time.visible ? timeY : 0)
                                                        : Math.max(left.height, time.visible ? timeY + time.height : 0) + 4)
            height: bar.st.narrow ? Math.max(left.height, rightY + right.height, timeY + time.height)
                                  : Math.max(left.height, right.height)

            Row {
                id: left
                objectName: "stage_controls_left_group"
                spacing: 2

                TransportBarButton {
                    control: bar.st.previousChannel
                    key: "stage_previous_channel_button"
                    dense: bar.st.medium
                    onActivated: bar.model.previousChannel()
                }
                TransportBarButton {
                    control: bar.st.skipBack
                    key: "stage_skip_back_button"
                    dense: bar.st.medium
                    onActivated: bar.model.skipBack()
                }
                TransportBarButton {
                    control: bar.st.playPause
                    key: "stage_play_pause_button"
                    tonal: true
                    onActivated: bar.model.playPause()
                }
                TransportBarButton {
                    control: bar.st.nextChannel
                    key: "stage_next_channel_button"
                    dense: bar.st.medium
                    onActivated: bar.model.nextChannel()
                }
                TransportBarButton {
                    control: bar.st.skipForward
                    key: "stage_skip_forward_button"
                    dense: bar.st.medium
                    onActivated: bar.model.skipForward()
                }
                TransportBarButton {
                    control: bar.st.stop
                    key: "stage_stop_button"
                    dense: bar.st.medium
                    onActivated: bar.model.stop()
                }
                Item { width: 2; height: 1; visible: bar.st.nextEpisode.shown }
                TransportBarButton {
                    control: bar.st.nextEpisode
                    key: "next_episode_button"
                    dense: bar.st.medium
                    onActivated: bar.model.playNextEpisode()
                }
                Item { width: 2; height: 1 }
                TransportBarButton {
                    id: mute
                    control: bar.st.mute
                    key: "stage_mute_button"
                    dense: bar.st.medium
                    onActivated: bar.model.toggleMute()
                }
                ThemeSlider {
                    objectName: "stage_volume_slider"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: bar.st.volumeSliderShown
                    width: bar.st.volumeSliderWidth + 16
                    leftPadding: 8
                    rightPadding: 8
                    from: 0
                    to: 100
                    value: bar.st.volumeValue
                    onMoved: bar.model.setVolume(value)
                    onPressedChanged: bar.model.setDraggingSlider(pressed)
                }
                AppText {
                    objectName: "stage_volume_readout"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: bar.st.volumeReadoutShown
                    width: 46
                    clip: true
                    value: bar.st.volumeReadout
                    color: bar.st.volumeReadoutColor
                    role: TextRole.LabelMedium
                    maximumLineCount: 1
                }
            }

            AppText {
                id: time
                objectName: "stage_time_readout"
                visible: bar.st.timeReadoutShown
                x: bar.st.narrow ? (rowArea.timeOnFirstLine ? left.width + 4 : 0) : left.width + bar.gap
                y: bar.st.narrow ? rowArea.timeY : (rowArea.height - height) / 2
                width: bar.st.narrow ? implicitWidth : Math.max(0, right.x - bar.gap - x)
                value: bar.pos.timeReadout
                role: TextRole.LabelMedium
                color: Theme.secondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Row {
                id: right
                objectName: "stage_controls_right_group"
                x: bar.st.narrow ? (rowArea.rightFits ? rowArea.width - width : 0) : rowArea.width - width
                y: rowArea.rightY
                spacing: 2

                TransportBarButton {
                    control: bar.st.guide
                    key: "stage_toggle_guide_button"
                    dense: bar.st.medium
                    onActivated: bar.model.openGuide()
                }
                Item { width: 2; height: 1; visible: bar.st.guide.shown }
                TransportBarButton {
                    control: bar.st.audioTracks
                    key: "stage_audio_tracks_button"
                    dense: bar.st.medium
                    onActivated: bar.model.openAudioTracks()
                }
                Item { width: 2; height: 1 }
                TransportBarButton {
                    control: bar.st.subtitleTracks
                    key: "stage_subtitle_tracks_button"
                    dense: bar.st.medium
                    onActivated: bar.model.openSubtitleTracks()
                }
                Item { width: 2; height: 1 }
                TransportBarButton {
                    control: bar.st.pip
                    key: "stage_pip_button"
                    dense: bar.st.medium
                    customGlyph: Component {
                        PipIconItem {
                            objectName: "stage_pip_icon_glyph"
                            color: bar.st.pip.color
                        }
                    }
                    onActivated: bar.model.toggleDesktopPip()
                }
                TransportBarButton {
                    control: bar.st.theater
                    key: "stage_theater_mode_button"
                    dense: bar.st.medium
                    onActivated: bar.model.toggleTheaterMode()
                }
                TransportBarButton {
                    control: bar.st.fullscreen
                    key: "stage_fullscreen_button"
                    dense: bar.st.medium
                    onActivated: bar.model.toggleFullscreen()
                }
            }
        }
    }
}
