import QtQuick
import Nimbral

// One episode of the season: the still, title and detail line, and Start Over, Remove and Play. The whole
// card plays the episode.
Item {
    id: row

    required property int index
    required property string episodeId
    required property string title
    required property string code
    required property string summary
    required property string duration
    required property string plot
    required property string playLabel
    required property bool playing
    required property bool hasProgress
    required property real progress
    required property string thumbnailSource
    required property bool thumbnailCached
    // Given by the list: its rows, their shared layout and texts.
    property EpisodeRowsModel rows
    property episodeRowLayout layout

    objectName: episodeId
    implicitHeight: 98

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        radius: 12
        color: row.playing ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1)
                           : (hover.containsMouse ? Theme.hover : Theme.surface)
        border.width: 1
        border.color: row.playing ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.8)
                                  : (row.hasProgress ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.3)
                                                     : Theme.hairline)

        MouseArea {
            id: hover
            objectName: "episode_row_area_" + row.episodeId
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.rows.play(row.index)
        }

        EpisodeThumbnail {
            id: thumbnail
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: row.layout.thumbnailWidth
            height: row.layout.thumbnailHeight
            episodeId: row.episodeId
            source: row.thumbnailSource
            cached: row.thumbnailCached
            code: row.code
            playing: row.playing
            hasProgress: row.hasProgress
            progress: row.progress
        }

        Column {
            id: texts
            anchors.left: thumbnail.right
            anchors.leftMargin: row.layout.gap
            anchors.right: buttons.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3

            AppText {
                objectName: "episode_title_" + row.episodeId
                width: parent.width
                value: row.title
                ownDirection: true
                role: TextRole.TitleSmall
                color: Theme.primaryText
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Item {
                width: parent.width
                height: Math.max(summaryText.implicitHeight, plotText.implicitHeight, durationText.implicitHeight)

                // Clock times read left to right in every language.
                Item {
                    id: summaryBox
                    anchors.left: parent.left
                    visible: row.summary.length > 0
                    width: visible ? Math.min(summaryText.implicitWidth, parent.width) : 0
                    height: summaryText.implicitHeight

                    AppText {
                        id: summaryText
                        objectName: "episode_progress_summary_" + row.episodeId
                        // Its clock times come isolated; the words around them run in the UI's direction.
                        LayoutMirroring.enabled: false
                        uiParagraph: true
                        width: parent.width
                        value: row.summary
                        role: TextRole.BodySmall
                        color: Theme.accent
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                Item {
                    id: durationBox
                    anchors.left: summaryBox.right
                    anchors.leftMargin: summaryBox.visible ? 8 : 0
                    visible: row.duration.length > 0
                    width: visible ? Math.min(durationText.implicitWidth, Math.max(0, parent.width - summaryBox.width - 8)) : 0
                    height: durationText.implicitHeight

                    AppText {
                        id: durationText
                        objectName: "episode_duration_" + row.episodeId
                        LayoutMirroring.enabled: false
                        width: parent.width
                        value: row.duration
                        role: TextRole.BodySmall
                        color: Theme.accent
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                AppText {
                    id: plotText
                    objectName: "episode_plot_" + row.episodeId
                    anchors.left: durationBox.right
                    anchors.leftMargin: durationBox.visible ? 8 : 0
                    anchors.right: parent.right
                    visible: row.plot.length > 0
                    value: row.plot
                    ownDirection: true
                    role: TextRole.BodySmall
                    color: Theme.muted
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            Item {
                width: parent.width
                height: row.hasProgress ? 8 : 0
                visible: row.hasProgress

                // The bar fills from the left in every language.
                Rectangle {
                    objectName: "episode_progress_bar_" + row.episodeId
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true
                    y: 5
                    width: parent.width
                    height: 3
                    radius: 1.5
                    color: Qt.rgba(1, 1, 1, 0.12)

                    Rectangle {
                        width: parent.width * row.progress
                        height: parent.height
                        radius: 1.5
                        color: Theme.accent
                    }
                }
            }
        }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            // A compact row keeps its text room: the button shows its icon alone, its label as a tooltip.
            OutlinedButton {
                id: startOver
                objectName: "episode_start_over_button_" + row.episodeId
                anchors.verticalCenter: parent.verticalCenter
                visible: row.hasProgress
                height: Math.max(34, implicitHeight)
                glyph: GlyphItem.Replay
                glyphSize: 16
                topPadding: 6
                bottomPadding: 6
                leftPadding: row.layout.compact ? 8 : 10
                rightPadding: row.layout.compact ? 8 : 12
                text: row.layout.compact ? "" : startOverLabel
                readonly property string startOverLabel: row.rows ? row.rows.texts.startOver : ""
                Accessible.name: startOverLabel
                onClicked: row.rows.startOver(row.index)

                ThemeToolTip {
                    visible: row.layout.compact && startOver.hovered
                    text: startOver.startOverLabel
                }
            }
            Item { width: row.hasProgress ? 6 : 0; height: 1 }
            RowIconButton {
                objectName: "episode_remove_button_" + row.episodeId
                anchors.verticalCenter: parent.verticalCenter
                visible: row.hasProgress
                width: 30
                height: 30
                glyph: GlyphItem.Cross
                glyphSize: 16
                glyphColor: Theme.secondaryText
                toolTip: row.rows ? row.rows.texts.removeTooltip : ""
                onClicked: row.rows.removeProgress(row.index)
            }
            Item { width: row.hasProgress ? 4 : 0; height: 1 }
            EpisodePlayButton {
                objectName: "episode_play_button_" + row.episodeId
                anchors.verticalCenter: parent.verticalCenter
                height: Math.max(36, implicitHeight)
                playing: row.playing
                text: row.playLabel
                onClicked: row.rows.play(row.index)
            }
        }
    }
}
