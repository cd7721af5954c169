import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The Audio & Subtitles page: two language drop-downs around the subtitles switch, the size card with its
// chips, slider and preview, and the current stream's tracks while a channel is active.
Column {
    id: page

    required property AudioSubtitlesPageViewModel viewModel
    property bool dropdownsStacked: false
    readonly property var texts: viewModel.texts
    readonly property var state: viewModel.state

    spacing: 12

    SettingsSectionTitle {
        width: parent.width
        title: page.texts.title
        subtitle: page.texts.subtitle
    }
    Item { width: 1; height: 4 }
    SettingsDropdownRow {
        width: parent.width
        glyph: GlyphItem.AudioTrack
        title: page.texts.audioTitle
        subtitle: page.texts.audioSubtitle
        entries: page.viewModel.languageEntries
        currentValue: page.state.audioLanguage
        dropdownKey: "pref_audio_language_dropdown"
        stacked: page.dropdownsStacked
        onChosen: value => page.viewModel.setAudioLanguage(value)
    }
    SettingsSwitchCard {
        width: parent.width
        glyph: GlyphItem.ClosedCaption
        title: page.texts.subtitlesOnTitle
        subtitle: page.texts.subtitlesOnSubtitle
        value: page.state.subtitlesEnabled
        switchKey: "pref_subtitles_enabled_switch"
        onSwitched: next => page.viewModel.setSubtitlesEnabled(next)
    }
    SettingsDropdownRow {
        width: parent.width
        enabled: page.state.subtitlesEnabled
        glyph: GlyphItem.Subtitles
        title: page.texts.subtitleLanguageTitle
        subtitle: page.texts.subtitleLanguageSubtitle
        entries: page.viewModel.languageEntries
        currentValue: page.state.subtitleLanguage
        dropdownKey: "pref_subtitle_language_dropdown"
        stacked: page.dropdownsStacked
        onChosen: value => page.viewModel.setSubtitleLanguage(value)
    }
    SettingsCard {
        objectName: "settings_subtitle_size_card"
        width: parent.width

        Flow {
            id: sizeHeader
            width: parent.width
            spacing: 8
            readonly property real groupsWidth: sizeTitle.implicitWidth + sizeControls.implicitWidth + 8

            Row {
                id: sizeTitle
                height: sizeControls.height
                spacing: 10
                GlyphItem {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    glyph: GlyphItem.TextSize
                    color: Theme.accent
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    value: page.texts.sizeTitle
                    role: TextRole.TitleSmall
                }
            }
            // Pushes the chips to the far end while both groups fit on one line.
            Item {
                width: Math.max(0, sizeHeader.width - sizeHeader.groupsWidth - 16)
                height: 1
                visible: sizeHeader.width > sizeHeader.groupsWidth + 16
            }
            Row {
                id: sizeControls
                spacing: 8
                Repeater {
                    model: page.state.presets
                    FocusableChip {
                        required property var modelData
                        required property int index
                        anchors.verticalCenter: parent.verticalCenter
                        label: modelData.label
                        selected: modelData.selected
                        onTapped: page.viewModel.choosePreset(index)
                    }
                }
                AppText {
                    objectName: "settings_subtitle_size_text"
                    anchors.verticalCenter: parent.verticalCenter
                    LayoutMirroring.enabled: false
                    value: page.state.sizeText
                    role: TextRole.TitleSmall
                    color: Theme.accent
                }
            }
        }
        Item { width: 1; height: 6 }
        ThemeSlider {
            objectName: "pref_subtitle_font_size_slider"
            width: parent.width
            from: 14
            to: 48
            stepSize: 2
            snapMode: T.Slider.SnapAlways
            value: page.state.size
            onMoved: page.viewModel.setSubtitleSize(value)
            onPressedChanged: if (!pressed) value = Qt.binding(() => page.state.size)
        }
        Item { width: 1; height: 8 }
        Rectangle {
            objectName: "settings_subtitle_preview"
            width: parent.width
            height: Math.max(56, previewText.implicitHeight + 28)
            radius: 10
            color: Theme.canvas
            clip: true

            Text {
                id: previewText
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.texts.preview
                textFormat: Text.PlainText
                color: "white"
                font: Theme.fontAt(page.state.previewFontSize, 600, 1)
                layer.enabled: true
                layer.effect: DropShadow {
                    radius: 4
                    samples: 9
                    color: "black"
                }
            }
        }
    }
    SettingsGroupCard {
        objectName: "settings_current_tracks_card"
        visible: page.state.showsTracks
        width: parent.width
        title: page.texts.tracksTitle
        subtitle: page.state.tracksSummary
        subtitleOwnDirection: true
        trailing: Flow {
            width: page.width - 32
            spacing: 10
            OutlinedButton {
                objectName: "settings_active_audio_track_button"
                text: page.texts.audioTrackButton
                glyph: GlyphItem.AudioTrack
                enabled: page.state.audioTracksEnabled
                onClicked: page.viewModel.openAudioTracks()
            }
            OutlinedButton {
                objectName: "settings_active_subtitle_track_button"
                text: page.texts.subtitlesButton
                glyph: GlyphItem.Subtitles
                enabled: page.state.subtitleTracksEnabled
                onClicked: page.viewModel.openSubtitleTracks()
            }
        }
    }
}
