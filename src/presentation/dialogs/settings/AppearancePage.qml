import QtQuick
import Nimbral

// The Appearance page: language, poster size with its live preview, theater mode, fullscreen, the two
// sort orders and the theme card.
Column {
    id: page

    required property AppearancePageViewModel viewModel
    property bool dropdownsStacked: false
    readonly property var texts: viewModel.texts
    readonly property var state: viewModel.state
    readonly property var preview: state.preview

    spacing: 12

    SettingsSectionTitle {
        width: parent.width
        title: page.texts.title
        subtitle: page.texts.subtitle
    }
    Item { width: 1; height: 4 }
    SettingsCard {
        objectName: "appearance_language_card"
        width: parent.width

        Item {
            id: languageRow
            // Below this the button goes under the texts.
            readonly property bool wide: width - languageButton.implicitWidth - 16 >= 260
            width: parent.width
            height: wide ? Math.max(languageTexts.implicitHeight, languageButton.implicitHeight)
                         : languageTexts.implicitHeight + 10 + languageButton.implicitHeight

            GlyphItem {
                id: globe
                anchors.left: parent.left
                y: languageRow.wide ? (languageTexts.height - height) / 2 : 2
                width: 20
                height: 20
                glyph: GlyphItem.Language
                color: Theme.accent
            }
            SettingsCardTexts {
                id: languageTexts
                anchors.left: globe.right
                anchors.leftMargin: 14
                anchors.right: languageRow.wide ? languageButton.left : parent.right
                anchors.rightMargin: languageRow.wide ? 16 : 0
                title: page.texts.languageTitle
                subtitle: page.texts.languageDescription
            }
            OutlinedButton {
                id: languageButton
                objectName: "appearance_language_button"
                // At the end edge beside the texts, at the start edge under them.
                x: languageRow.wide !== LayoutMirroring.enabled ? parent.width - width : 0
                y: languageRow.wide ? (parent.height - height) / 2 : languageTexts.height + 10
                text: page.state.languageName
                glyph: GlyphItem.Language
                onClicked: page.viewModel.openLanguagePicker()
            }
        }
    }
    SettingsCard {
        objectName: "appearance_poster_size_card"
        width: parent.width

        Item {
            width: parent.width
            height: posterTexts.implicitHeight

            GlyphItem {
                id: gridIcon
                anchors.left: parent.left
                y: 2
                width: 20
                height: 20
                glyph: GlyphItem.Grid
                color: Theme.accent
            }
            SettingsCardTexts {
                id: posterTexts
                anchors.left: gridIcon.right
                anchors.leftMargin: 14
                anchors.right: parent.right
                title: page.texts.posterTitle
                subtitle: page.texts.posterDescription
            }
        }
        Item { width: 1; height: 12 }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: page.state.posterChips
                FocusableChip {
                    required property var modelData
                    required property int index
                    objectName: modelData.key
                    label: modelData.label
                    selected: modelData.selected
                    onTapped: page.viewModel.choosePosterSize(index)
                }
            }
        }
        Item { width: 1; height: 12 }
        Rectangle {
            objectName: "appearance_poster_size_preview"
            width: parent.width
            height: previewBody.implicitHeight + 28
            radius: 10
            color: Theme.canvas
            border.width: 1
            border.color: Theme.hairline

            Column {
                id: previewBody
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 12

                Flow {
                    id: previewHeader
                    width: parent.width
                    spacing: 8
                    readonly property real groupsWidth: previewTitle.implicitWidth + previewCaption.implicitWidth + 8

                    Row {
                        id: previewTitle
                        spacing: 8
                        GlyphItem {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            glyph: GlyphItem.Eye
                            color: Theme.accent
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            value: page.preview.heading
                            role: TextRole.LabelLarge
                            font: Theme.fontAt(13, 600, Display.textScale)
                            color: Theme.accent
                        }
                    }
                    Item {
                        width: Math.max(0, previewHeader.width - previewHeader.groupsWidth - 16)
                        height: 1
                        visible: previewHeader.width > previewHeader.groupsWidth + 16
                    }
                    AppText {
                        id: previewCaption
                        width: Math.min(implicitWidth, previewHeader.width)
                        value: page.preview.caption
                        role: TextRole.BodySmall
                        color: Theme.secondaryText
                        wrapMode: Text.Wrap
                    }
                }
                Row {
                    id: cards
                    width: parent.width
                    spacing: page.preview.gap
                    readonly property int count: page.preview.samples.length
                    readonly property real cardWidth: (width - spacing * Math.max(0, count - 1)) / Math.max(1, count)

                    Repeater {
                        model: page.preview.samples
                        PosterPreviewCard {
                            required property var modelData
                            width: cards.cardWidth
                            sample: modelData
                            preview: page.preview
                        }
                    }
                }
            }
        }
    }
    SettingsSwitchCard {
        width: parent.width
        glyph: GlyphItem.AspectRatio
        title: page.texts.theaterTitle
        subtitle: page.texts.theaterSubtitle
        value: page.state.theaterMode
        switchKey: "appearance_theater_mode_switch"
        onSwitched: next => page.viewModel.setTheaterMode(next)
    }
    SettingsSwitchCard {
        width: parent.width
        glyph: GlyphItem.Fullscreen
        title: page.texts.fullscreenTitle
        subtitle: page.texts.fullscreenSubtitle
        value: page.state.fullscreen
        switchKey: "appearance_fullscreen_switch"
        onSwitched: next => page.viewModel.setFullscreen(next)
    }
    SettingsDropdownRow {
        width: parent.width
        glyph: GlyphItem.Film
        title: page.texts.movieSortTitle
        subtitle: page.texts.movieSortSubtitle
        entries: page.viewModel.sortEntries
        currentValue: page.state.movieSortOrder
        dropdownKey: "appearance_movie_sort_dropdown"
        stacked: page.dropdownsStacked
        onChosen: value => page.viewModel.setMovieSortOrder(value)
    }
    SettingsDropdownRow {
        width: parent.width
        glyph: GlyphItem.VideoCollection
        title: page.texts.seriesSortTitle
        subtitle: page.texts.seriesSortSubtitle
        entries: page.viewModel.sortEntries
        currentValue: page.state.seriesSortOrder
        dropdownKey: "appearance_series_sort_dropdown"
        stacked: page.dropdownsStacked
        onChosen: value => page.viewModel.setSeriesSortOrder(value)
    }
    SettingsGroupCard {
        objectName: "appearance_theme_card"
        width: parent.width
        title: page.texts.themeTitle
        subtitle: page.texts.themeSubtitle
        trailing: SettingsPill {
            objectName: "appearance_theme_default_pill"
            label: page.texts.defaultPill
        }
    }
}
