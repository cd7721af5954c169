import QtQuick
import QtQuick.Templates as T
import Nimbral

// The Playback page: three switches, the volume card, the parental card and the saved PiP position.
Column {
    id: page

    required property PlaybackPageViewModel viewModel
    readonly property var texts: viewModel.texts
    readonly property var state: viewModel.state

    spacing: 12

    SettingsSectionTitle {
        width: parent.width
        title: page.texts.title
        subtitle: page.texts.subtitle
    }
    Item { width: 1; height: 4 }
    SettingsSwitchCard {
        width: parent.width
        glyph: GlyphItem.Tune
        title: page.texts.hwdecTitle
        subtitle: page.texts.hwdecSubtitle
        value: page.state.hardwareDecoding
        switchKey: "pref_hwdec_enabled_switch"
        onSwitched: next => page.viewModel.setHardwareDecoding(next)
    }
    SettingsSwitchCard {
        width: parent.width
        glyph: GlyphItem.SkipNext
        title: page.texts.nextEpisodeTitle
        subtitle: page.texts.nextEpisodeSubtitle
        value: page.state.autoPlayNextEpisode
        switchKey: "pref_autoplay_next_episode_switch"
        onSwitched: next => page.viewModel.setAutoPlayNextEpisode(next)
    }
    SettingsSwitchCard {
        width: parent.width
        glyph: GlyphItem.Renew
        title: page.texts.recoveryTitle
        subtitle: page.texts.recoverySubtitle
        value: page.state.autoRetry
        switchKey: "pref_auto_retry_switch"
        onSwitched: next => page.viewModel.setAutoRetry(next)
    }
    SettingsCard {
        width: parent.width

        Flow {
            id: volumeHeader
            width: parent.width
            spacing: 8
            readonly property real groupsWidth: volumeTitle.implicitWidth + volumeControls.implicitWidth + 8

            Row {
                id: volumeTitle
                height: volumeControls.height
                spacing: 10
                GlyphItem {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    glyph: page.state.muted ? GlyphItem.VolumeOff : GlyphItem.VolumeUp
                    color: Theme.accent
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    value: page.texts.volumeTitle
                    role: TextRole.TitleSmall
                }
            }
            // Pushes the second group to the far end while both fit on one line.
            Item {
                width: Math.max(0, volumeHeader.width - volumeHeader.groupsWidth - 16)
                height: 1
                visible: volumeHeader.width > volumeHeader.groupsWidth + 16
            }
            Row {
                id: volumeControls
                spacing: 8
                TextButton {
                    objectName: "settings_playback_mute_button"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.state.muteLabel
                    glyph: page.state.muted ? GlyphItem.VolumeOff : GlyphItem.VolumeUp
                    glyphSize: 17
                    onClicked: page.viewModel.toggleMute()
                }
                AppText {
                    objectName: "settings_playback_volume_text"
                    anchors.verticalCenter: parent.verticalCenter
                    value: page.state.volumeText
                    role: TextRole.TitleSmall
                    color: Theme.accent
                    LayoutMirroring.enabled: false
                }
            }
        }
        ThemeSlider {
            id: volumeSlider
            objectName: "settings_playback_volume_slider"
            width: parent.width
            from: 0
            to: 100
            stepSize: 5
            snapMode: T.Slider.SnapAlways
            value: page.state.sliderValue
            onMoved: page.viewModel.setVolume(value)
            onPressedChanged: if (!pressed) value = Qt.binding(() => page.state.sliderValue)
        }
    }
    ParentalControlsCard {
        width: parent.width
        viewModel: page.viewModel
    }
    SettingsGroupCard {
        objectName: "settings_pip_position_card"
        visible: page.state.showsPipCard
        width: parent.width
        title: page.texts.pipTitle
        subtitle: page.texts.pipSubtitle
        trailing: OutlinedButton {
            objectName: "settings_reset_pip_bounds_button"
            text: page.texts.pipReset
            glyph: GlyphItem.History
            onClicked: page.viewModel.resetPipPosition()
        }
    }
}
