import QtQuick
import QtQuick.Layouts
import Nimbral

// One result: artwork or monogram, title, kind badge and group, the information pill, a play button on
// movies, and the chevron. 60 px tall, the last 4 px a gap below the row.
Item {
    id: row

    required property int index
    required property string key
    required property string itemId
    required property string artworkUrl
    required property string monogram
    required property string title
    required property string badge
    required property color badgeColor
    required property string subtitle
    required property string pill
    required property bool hasPlayButton
    required property GlobalSearchViewModel viewModel
    required property string playMovieTooltip

    readonly property bool selected: index === viewModel.selectedIndex

    objectName: "global_search_result_" + key
    width: ListView.view ? ListView.view.width : implicitWidth
    height: 60

    Rectangle {
        id: tile
        anchors.fill: parent
        anchors.bottomMargin: 4
        radius: 10
        color: row.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12) : "transparent"
        border.width: 1
        border.color: row.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35) : "transparent"
        Behavior on color { ColorAnimation { duration: Theme.duration(200, Display.reduceMotion) } }
        Behavior on border.color { ColorAnimation { duration: Theme.duration(200, Display.reduceMotion) } }

        HoverHandler {
            onHoveredChanged: if (hovered) row.viewModel.hoverRow(row.index)
        }
        TapHandler {
            onTapped: row.viewModel.activateRow(row.index)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 10
            spacing: 12

            Rectangle {
                objectName: "global_search_artwork"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 8
                color: Theme.raised
                clip: true

                Text {
                    objectName: "global_search_monogram"
                    anchors.centerIn: parent
                    visible: !artwork.shown
                    text: row.monogram
                    textFormat: Text.PlainText
                    font.family: Theme.font(TextRole.LabelSmall, 1).family
                    font.pixelSize: 12
                    font.weight: Font.ExtraBold
                    color: Theme.accent
                }
                Image {
                    id: artwork
                    // A picture that could not be had comes back ready and empty.
                    readonly property bool shown: status === Image.Ready && implicitWidth > 0
                    objectName: "global_search_artwork_image"
                    anchors.fill: parent
                    source: row.artworkUrl
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: false
                    smooth: false
                    visible: shown
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3

                AppText {
                    Layout.fillWidth: true
                    value: row.title
                    ownDirection: true
                    role: TextRole.CardTitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    Rectangle {
                        Layout.preferredWidth: badgeText.implicitWidth + 10
                        Layout.preferredHeight: 17
                        radius: 4
                        color: Qt.rgba(row.badgeColor.r, row.badgeColor.g, row.badgeColor.b, 0.15)

                        AppText {
                            id: badgeText
                            anchors.centerIn: parent
                            value: row.badge
                            role: TextRole.BadgeCompact
                            color: row.badgeColor
                        }
                    }
                    AppText {
                        Layout.fillWidth: true
                        value: row.subtitle
                        role: TextRole.BodySmall
                        horizontalAlignment: Text.AlignLeft
                        color: Theme.muted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            Rectangle {
                visible: row.pill.length > 0
                Layout.preferredWidth: pillText.implicitWidth + 14
                Layout.preferredHeight: 22
                radius: 11
                color: Theme.raised
                border.width: 1
                border.color: Theme.outline

                AppText {
                    id: pillText
                    anchors.centerIn: parent
                    value: row.pill
                    role: TextRole.CountCaption
                    color: Theme.secondaryText
                }
            }

            IconButton {
                id: playButton
                objectName: "global_search_play_movie_" + row.itemId
                visible: row.hasPlayButton
                glyph: GlyphItem.PlayArrow
                glyphSize: 18
                padding: 6
                onClicked: row.viewModel.playMovieAt(row.index)

                ThemeToolTip {
                    visible: playButton.hovered
                    text: row.playMovieTooltip
                }
            }

            GlyphItem {
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                glyph: GlyphItem.ChevronForward
                color: row.selected ? Theme.accent : Theme.muted
                rotation: row.LayoutMirroring.enabled ? 180 : 0
            }
        }
    }
}
