import QtQuick
import Nimbral

// The hero of a details page: the poster beside the title, facts, genres, saved progress, buttons and
// synopsis, over the backdrop. Its width decides the layout; its content decides its height.
Item {
    id: root

    required property DetailsHeroViewModel viewModel
    readonly property detailsHeroState state: viewModel.state
    readonly property detailsHeroLayout layout: viewModel.layout(width)

    objectName: "details_hero"
    implicitHeight: layout.paddingTop + Math.max(poster.height, textColumn.implicitHeight) + layout.paddingBottom

    CinematicBackdropSurface {
        objectName: "details_backdrop"
        anchors.fill: parent
        source: root.state.backdropSource
        cached: root.state.backdropCached
    }

    Rectangle {
        id: poster
        objectName: "details_hero_poster"
        anchors.left: parent.left
        anchors.leftMargin: root.layout.paddingLeft
        y: root.layout.paddingTop
        width: root.layout.posterWidth
        height: root.layout.posterHeight
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)

        PosterArtwork {
            anchors.fill: parent
            anchors.margins: 1
            source: root.state.posterSource
            imageCached: root.state.posterCached
            monogram: root.state.monogram
            title: root.state.title
            subtitle: root.state.categoryName
            borderRadius: 11
            cacheWidth: 440
        }
    }

    Column {
        id: textColumn
        objectName: "details_hero_text"
        anchors.left: poster.right
        anchors.leftMargin: root.layout.gap
        anchors.right: parent.right
        anchors.rightMargin: root.layout.paddingRight
        y: root.layout.paddingTop
        spacing: 12

        Column {
            width: parent.width
            spacing: 4

            AppText {
                objectName: "details_display_title"
                width: parent.width
                value: root.state.title
                ownDirection: true
                role: TextRole.HeroTitle
                font: Theme.fontAt(root.layout.titleSize, 700, Display.textScale)
                color: Theme.primaryText
                wrapMode: Text.Wrap
            }
            AppText {
                objectName: "details_original_title"
                width: parent.width
                visible: root.state.originalTitleLine.length > 0
                value: root.state.originalTitleLine
                role: TextRole.BodyMedium
                color: Theme.muted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        Flow {
            objectName: "details_facts_row"
            width: parent.width
            spacing: 8

            DetailsPill {
                objectName: "details_rating_badge"
                maximumWidth: parent.width
                visible: root.state.ratingText.length > 0
                glyph: GlyphItem.StarFilled
                tint: Theme.warning
                highlighted: true
                text: root.state.ratingText

                Rectangle {
                    objectName: "details_rating_source"
                    anchors.verticalCenter: parent.verticalCenter
                    width: sourceLabel.implicitWidth + 10
                    height: 18
                    radius: 5
                    color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.2)

                    AppText {
                        id: sourceLabel
                        anchors.centerIn: parent
                        value: root.state.ratingSource
                        role: TextRole.LabelSmall
                        color: Theme.warning
                    }
                }
            }
            DetailsPill {
                objectName: "details_year_badge"
                maximumWidth: parent.width
                visible: root.state.yearText.length > 0
                glyph: GlyphItem.Calendar
                text: root.state.yearText
            }
            DetailsPill {
                objectName: "details_duration_badge"
                maximumWidth: parent.width
                visible: root.state.durationText.length > 0
                glyph: GlyphItem.Schedule
                text: root.state.durationText
            }
            DetailsPill {
                objectName: "details_season_summary_badge"
                maximumWidth: parent.width
                visible: root.state.seasonSummary.length > 0
                glyph: GlyphItem.Layers
                tint: Theme.accent
                highlighted: true
                text: root.state.seasonSummary
            }
            DetailsPill {
                objectName: "details_age_rating_badge"
                maximumWidth: parent.width
                visible: root.state.ageRating.length > 0
                tint: Theme.muted
                text: root.state.ageRating
            }
            DetailsPill {
                objectName: "details_category_badge"
                maximumWidth: parent.width
                glyph: GlyphItem.Folder
                tint: Theme.accent
                highlighted: true
                text: root.state.categoryName
            }
        }

        Flow {
            id: genreChips
            objectName: "details_genre_chips"
            width: parent.width
            visible: root.state.genres.length > 0
            spacing: 6

            Repeater {
                model: root.state.genres

                Rectangle {
                    required property string modelData
                    objectName: "details_genre_chip"
                    width: genreText.width + 20
                    height: 26
                    radius: 13
                    color: Qt.rgba(1, 1, 1, 0.05)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.16)

                    AppText {
                        id: genreText
                        objectName: "details_genre_chip_text"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, Math.max(0, genreChips.width - 20))
                        value: parent.modelData
                        ownDirection: true
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        role: TextRole.LabelMedium
                        color: Theme.secondaryText
                    }
                }
            }
        }

        SavedProgressBanner {
            width: Math.min(560, parent.width)
            visible: root.state.bannerShown
            text: root.state.bannerText
            progress: root.state.bannerProgress
            removeShown: root.state.removeShown
            removeLabel: root.state.removeLabel
            onRemove: root.viewModel.removeProgress()
        }

        Flow {
            objectName: "details_button_row"
            width: parent.width
            spacing: 12

            FilledButton {
                objectName: "details_primary_play_button"
                visible: root.state.primaryShown
                glyph: GlyphItem.PlayArrow
                text: root.state.primaryLabel
                onClicked: root.viewModel.primaryAction()
            }
            OutlinedButton {
                objectName: "details_start_over_button"
                visible: root.state.startOverShown
                glyph: GlyphItem.Replay
                text: root.state.startOverLabel
                onClicked: root.viewModel.startOver()
            }
            DetailsFavoriteButton {
                isFavorite: root.state.isFavorite
                text: root.state.favoriteLabel
                onClicked: root.viewModel.toggleFavorite()
            }
            OutlinedButton {
                objectName: "details_watch_trailer_button"
                visible: root.state.trailerShown
                glyph: GlyphItem.Videocam
                text: root.state.trailerLabel
                onClicked: root.viewModel.watchTrailer()
            }
        }

        ExpandableSynopsisBlock {
            width: Math.min(780, parent.width)
            viewModel: root.viewModel.synopsis
        }
    }
}
