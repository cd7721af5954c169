import QtQuick
import QtQuick.Controls
import Nimbral

// The guide channel with its watch button beside the shown (else airing) programme.
Rectangle {
    id: panel

    required property GuideDetailsViewModel viewModel
    readonly property guideDetailsState state: viewModel.state

    // The programme badge's kinds, in the order of the state's enumeration.
    readonly property int airingBadge: 0
    readonly property int pastBadge: 1

    function badgeColor(kind) {
        return kind === airingBadge ? Theme.success : kind === pastBadge ? Theme.muted : Theme.accent
    }

    objectName: "tv_guide_details_panel"
    visible: state.shown
    implicitHeight: visible ? Math.min(row.implicitHeight + 2 * vertical, state.maxHeight) : 0
    readonly property real vertical: state.compact ? 8 : 12
    color: Theme.raised
    clip: true

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: panel.state.compact ? 14 : 20
        anchors.rightMargin: anchors.leftMargin
        anchors.topMargin: panel.vertical
        anchors.bottomMargin: panel.vertical
        contentHeight: row.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        Row {
            id: row
            width: parent.width
            spacing: 20

            Row {
                width: (row.width - 41) * 5 / 12
                spacing: 12

                Column {
                    width: parent.width - watchButton.width - 12
                    spacing: 6

                    Flow {
                        width: parent.width
                        spacing: 8

                        GuideBadge {
                            maximumWidth: parent.width
                            objectName: "tv_guide_selected_channel_badge"
                            text: panel.state.channelBadge
                            tint: Theme.accent
                            fill: Theme.accentTinted
                        }
                        GuideBadge {
                            maximumWidth: parent.width
                            objectName: "tv_guide_playing_channel_badge"
                            visible: panel.state.playingBadge.length > 0
                            text: panel.state.playingBadge
                            glyph: GlyphItem.Equalizer
                            tint: Theme.success
                        }
                        GuideBadge {
                            maximumWidth: parent.width
                            objectName: "tv_guide_other_playing_channel_indicator"
                            visible: panel.state.otherPlaying.length > 0
                            text: panel.state.otherPlaying
                            tint: Theme.success
                            fill: Theme.surface
                            outline: Theme.hairline
                        }
                    }
                    AppText {
                        objectName: "tv_guide_selected_channel_title"
                        width: parent.width
                        value: panel.state.channelName
                        ownDirection: true
                        font: Theme.fontAt(18, 600, Display.textScale)
                        color: Theme.primaryText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppText {
                        width: parent.width
                        value: panel.state.channelLine
                        font: Theme.fontAt(12.5, 400, Display.textScale)
                        color: Theme.secondaryText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                FilledButton {
                    id: watchButton
                    objectName: "tv_guide_watch_channel_button"
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.state.watchLabel
                    glyph: panel.state.watchReturnsToLive ? GlyphItem.LiveTv : GlyphItem.Play
                    glyphSize: 16
                    onClicked: panel.viewModel.watch()
                }
            }
            Rectangle {
                width: 1
                height: 68
                color: Theme.hairline
            }
            Column {
                width: (row.width - 41) * 7 / 12
                spacing: 5

                Column {
                    width: parent.width
                    visible: !panel.state.hasProgram
                    spacing: 6

                    AppText {
                        value: panel.state.programHeader
                        font: Theme.fontAt(11.5, 700, Display.textScale, 0.8)
                        color: Theme.muted
                    }
                    AppText {
                        objectName: "tv_guide_details_no_program_text"
                        width: parent.width
                        value: panel.state.noProgramText
                        font: Theme.fontAt(14, 500, Display.textScale)
                        color: Theme.primaryText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width
                        value: panel.state.noProgramHint
                        font: Theme.fontAt(12.5, 400, Display.textScale)
                        color: Theme.muted
                        wrapMode: Text.Wrap
                    }
                }
                Flow {
                    width: parent.width
                    visible: panel.state.hasProgram
                    spacing: 8

                    GuideBadge {
                        objectName: "tv_guide_selected_program_badge"
                        text: panel.state.programBadge
                        tint: panel.badgeColor(panel.state.programBadgeKind)
                        fill: panel.state.programBadgeKind > panel.pastBadge ? Theme.accentTinted
                            : panel.state.programBadgeKind === panel.pastBadge ? Theme.surface
                            : Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.16)
                        outline: panel.state.programBadgeKind === panel.pastBadge ? Theme.hairline
                                                                                           : Qt.rgba(tint.r, tint.g, tint.b, 0.45)
                    }
                    AppText {
                        objectName: "tv_guide_selected_program_time"
                        // Times read left to right in every language.
                        LayoutMirroring.enabled: false
                        value: panel.state.programTime
                        font: Theme.fontAt(13, 600, Display.textScale)
                        color: Theme.primaryText
                    }
                    GuideBadge {
                        maximumWidth: parent.width
                        visible: panel.state.category.length > 0
                        text: panel.state.category
                        tint: Theme.secondaryText
                        fill: Theme.surface
                        outline: "transparent"
                    }
                    TextButton {
                        objectName: "tv_guide_show_airing_now_button"
                        visible: panel.state.showAiringNow.length > 0
                        text: panel.state.showAiringNow
                        glyph: GlyphItem.Bolt
                        glyphSize: 14
                        glyphColor: Theme.success
                        labelColor: Theme.success
                        onClicked: panel.viewModel.showAiringNow()
                    }
                }
                AppText {
                    objectName: "tv_guide_selected_program_title"
                    width: parent.width
                    visible: panel.state.hasProgram
                    value: panel.state.programTitle
                    ownDirection: true
                    font: Theme.fontAt(16, 600, Display.textScale)
                    color: Theme.primaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    objectName: "tv_guide_selected_program_description"
                    width: parent.width
                    visible: panel.state.hasProgram
                    value: panel.state.description
                    // Without a description the line is the player's own sentence.
                    ownDirection: !panel.state.descriptionMissing
                    font: Theme.fontAt(12.5, 400, Display.textScale)
                    color: panel.state.descriptionMissing ? Theme.muted : Theme.secondaryText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                }
            }
        }
    }
}
