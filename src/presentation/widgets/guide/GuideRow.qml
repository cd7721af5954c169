import QtQuick
import QtQuick.Controls.Basic as Basic
import Nimbral

// One channel of the guide: its cell on the left (number, name, badge, mapping link, group and the watch
// button) and its programmes of the day on the timeline, laid out from the header's offset.
Item {
    id: row

    required property int index
    required property string channelId
    required property string numberText
    required property string name
    required property string groupTitle
    required property bool isPlaying
    required property bool isSelected
    required property string badge
    required property bool hasMapping
    required property string watchToolTip
    required property var cells
    required property string placeholder
    required property bool isLoading

    property GuideViewModel viewModel
    property real columnWidth: 264
    property real offset: 0

    objectName: "tv_guide_row_" + channelId

    Rectangle {
        anchors.fill: parent
        color: row.isSelected ? Qt.rgba(Theme.accentTinted.r, Theme.accentTinted.g, Theme.accentTinted.b, 0.45)
             : row.index % 2 === 1 ? Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.5)
             : Theme.canvas
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        z: 1
        color: row.isSelected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45) : Theme.hairline
    }

    ThemeButton {
        id: channelCell
        objectName: "tv_guide_channel_cell_" + row.channelId
        width: row.columnWidth
        height: row.height
        kind: ButtonKind.Icon
        onClicked: row.viewModel.selectChannel(row.index)

        contentItem: Item {}
        background: Rectangle {
            color: channelCell.hovered ? Theme.hover : "transparent"
            opacity: 0.5

            Rectangle {
                anchors.fill: parent
                visible: channelCell.visualFocus
                color: Theme.focusOverlay
            }
        }
    }
    Rectangle {
        width: 3
        height: row.height
        visible: row.isPlaying || row.isSelected
        color: row.isPlaying ? Theme.success : Theme.accent
    }
    Rectangle {
        x: row.columnWidth - 1
        width: 1
        height: row.height
        color: Theme.hairline
    }

    Row {
        x: 10
        width: row.columnWidth - 20
        height: row.height
        spacing: 0

        AppText {
            width: 28
            anchors.verticalCenter: parent.verticalCenter
            value: row.numberText
            role: TextRole.TooltipLabel
            font: Theme.fontAt(12, 600, Display.textScale)
            color: Theme.muted
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            width: 4
            height: 1
        }
        Column {
            width: parent.width - 32 - watchButton.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            AppText {
                width: parent.width
                value: row.name
                ownDirection: true
                role: TextRole.TooltipLabel
                font: Theme.fontAt(14, row.isSelected || row.isPlaying ? 600 : 500, Display.textScale)
                color: Theme.primaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                width: parent.width
                spacing: 0

                Rectangle {
                    id: badgeBox
                    visible: row.badge.length > 0
                    width: visible ? badgeText.implicitWidth + 8 : 0
                    height: badgeText.implicitHeight + 2
                    radius: 4
                    color: row.isPlaying ? Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.16)
                                         : Theme.accentTinted

                    AppText {
                        id: badgeText
                        anchors.centerIn: parent
                        value: row.badge
                        role: TextRole.TooltipLabel
                        font: Theme.fontAt(9.5, 700, Display.textScale, 0.4)
                        color: row.isPlaying ? Theme.success : Theme.accent
                    }
                }
                Item {
                    visible: badgeBox.visible
                    width: 5
                    height: 1
                }
                GlyphItem {
                    id: linkGlyph
                    visible: row.hasMapping
                    anchors.verticalCenter: parent.verticalCenter
                    width: visible ? 12 : 0
                    height: 12
                    glyph: GlyphItem.Link
                    color: Theme.accent
                }
                Item {
                    visible: linkGlyph.visible
                    width: 4
                    height: 1
                }
                AppText {
                    width: Math.max(0, parent.width - (badgeBox.visible ? badgeBox.width + 5 : 0)
                                    - (linkGlyph.visible ? 16 : 0))
                    anchors.verticalCenter: parent.verticalCenter
                    value: row.groupTitle
                    ownDirection: true
                    role: TextRole.TooltipLabel
                    font: Theme.fontAt(11.5, 400, Display.textScale)
                    color: Theme.muted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
        RowIconButton {
            id: watchButton
            objectName: "tv_guide_row_watch_" + row.channelId
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 30
            implicitHeight: 30
            glyph: row.isPlaying ? GlyphItem.LiveTv : GlyphItem.PlayCircle
            glyphSize: 18
            glyphColor: row.isPlaying ? Theme.success : Theme.muted
            toolTip: row.watchToolTip
            onClicked: row.viewModel.watchChannel(row.index)
        }
    }

    Item {
        id: timeline
        x: row.columnWidth
        width: row.width - row.columnWidth
        height: row.height
        clip: true

        Item {
            x: -row.offset
            height: parent.height

            Repeater {
                model: row.cells

                GuideProgramCell {
                    required property var modelData
                    objectName: "tv_guide_cell_" + row.channelId + "_" + modelData.programId
                    cell: modelData
                    onClicked: row.viewModel.selectProgram(row.index, modelData.programIndex)
                }
            }
        }

        ThemeButton {
            id: placeholderButton
            objectName: "tv_guide_row_placeholder_" + row.channelId
            visible: row.placeholder.length > 0
            width: parent.width
            height: parent.height
            kind: ButtonKind.Icon
            onClicked: row.viewModel.selectChannel(row.index)

            contentItem: Item {}
            background: Item {}

            Row {
                x: 18
                width: parent.width - 36
                anchors.verticalCenter: parent.verticalCenter
                spacing: row.isLoading ? 10 : 8

                GlyphItem {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.isLoading
                    width: 14
                    height: 14
                    glyph: GlyphItem.EventBusy
                    color: Theme.muted
                }
                // Only a loading row pays for a spinner; most rows of a long guide never need one.
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: row.isLoading && placeholderButton.visible
                    visible: active
                    sourceComponent: Basic.BusyIndicator {
                        objectName: "tv_guide_row_spinner_" + row.channelId
                        implicitWidth: 14
                        implicitHeight: 14
                        padding: 0
                        running: true
                        palette.dark: Theme.accent
                    }
                }
                AppText {
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    value: row.placeholder
                    uiParagraph: true
                    role: TextRole.TooltipLabel
                    font: Theme.fontAt(12.5, 400, Display.textScale)
                    color: Theme.muted
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
