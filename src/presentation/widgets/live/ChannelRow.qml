import QtQuick
import Nimbral

// One channel of the list: number, logo, name with the programme airing now or the group, and the guide
// and favourite buttons. A click elsewhere on the row plays the channel.
Item {
    id: row

    required property int index
    required property string channelId
    required property string numberText
    required property string name
    required property string secondLine
    required property bool secondLineIsNow
    required property string nowLabel
    required property bool isPlaying
    required property bool isFavorite
    required property string logoSource
    required property string monogram
    required property string guideToolTip
    required property string favoriteToolTip
    required property color rowBackground
    required property color rowBorder
    required property color numberColor
    required property int nameWeight
    required property color guideGlyphColor

    property ChannelListViewModel viewModel
    property bool deferring: false
    // Off while the delegate is handed to another channel, so it does not animate from the old one's look.
    property bool animateLook: true

    property bool pooled: false

    ListView.onPooled: {
        animateLook = false
        pooled = true
    }
    ListView.onReused: {
        pooled = false
        Qt.callLater(() => row.animateLook = true)
        logoTile.askAgainIfFailed()
    }

    // A new list shows its rows again, the same channels in the same places among them.
    Connections {
        target: row.viewModel ? row.viewModel.rows : null
        function onRowsReplaced() {
            if (!row.pooled)
                logoTile.askAgainIfFailed()
        }
    }

    ThemeButton {
        id: rowButton
        objectName: "channel_row_" + row.channelId
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        kind: ButtonKind.Icon
        onClicked: row.viewModel.selectRow(row.index)

        contentItem: Item {}
        background: Rectangle {
            radius: 7
            color: rowButton.hovered && row.rowBackground.a === 0 ? Theme.hover : row.rowBackground
            border.width: 1
            border.color: row.rowBorder

            Behavior on color {
                enabled: row.animateLook && (row.ListView.view ? row.ListView.view.animateLooks : true)
                ColorAnimation { duration: Theme.duration(200, row.Display.reduceMotion) }
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                visible: rowButton.visualFocus
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22)
            }
        }
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        Item {
            id: numberBox
            // Channel numbers read left to right in every language.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            width: Math.max(42, number.implicitWidth)
            height: parent.height

            AppText {
                id: number
                anchors.verticalCenter: parent.verticalCenter
                value: row.numberText
                role: TextRole.TooltipLabel
                font: Theme.fontAt(13, 600, Display.textScale)
                color: row.numberColor
            }
        }

        ChannelLogo {
            id: logoTile
            anchors.verticalCenter: parent.verticalCenter
            source: row.logoSource
            monogram: row.monogram
            active: row.isPlaying
            deferring: row.deferring
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            // Not from x: a mirrored row places its children from its width, which would loop.
            width: parent.width - numberBox.width - 38 - guideButton.width - favoriteButton.width - 4 * parent.spacing
            spacing: 2

            Row {
                width: parent.width
                spacing: 6

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.isPlaying
                    width: 7
                    height: 7
                    radius: 3.5
                    color: Theme.accent
                }
                AppText {
                    width: parent.width - (row.isPlaying ? 13 : 0)
                    value: row.name
                    ownDirection: true
                    role: TextRole.TooltipLabel
                    font: Theme.fontAt(14.5, row.nameWeight, Display.textScale)
                    color: Theme.primaryText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            Row {
                id: secondLineRow
                width: parent.width
                spacing: 4

                AppText {
                    id: nowLabelText
                    // Whole and within half the line, or left out, so the title always shows its first
                    // letters; its accent colour still says it airs now.
                    visible: row.secondLineIsNow && row.nowLabel.length > 0
                             && implicitWidth <= (secondLineRow.width - secondLineRow.spacing) / 2
                    value: row.nowLabel
                    role: TextRole.TooltipLabel
                    font: Theme.fontAt(12.5, 400, Display.textScale)
                    // Both texts stand on the theme font's baseline, whichever script each is in.
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.round(16 * Display.textScale)
                    color: Theme.accent
                    maximumLineCount: 1
                }
                AppText {
                    width: parent.width - (nowLabelText.visible ? nowLabelText.implicitWidth + parent.spacing : 0)
                    value: row.secondLine
                    // A programme's title or the playlist's group, alone on its line.
                    ownDirection: true
                    role: TextRole.TooltipLabel
                    font: Theme.fontAt(12.5, 400, Display.textScale)
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.round(16 * Display.textScale)
                    color: row.secondLineIsNow ? Theme.accent : Theme.secondaryText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }

        RowIconButton {
            id: guideButton
            objectName: "channel_row_guide_" + row.channelId
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 28
            implicitHeight: 28
            glyph: GlyphItem.Calendar
            glyphSize: 16
            glyphColor: row.guideGlyphColor
            toolTip: row.guideToolTip
            onClicked: row.viewModel.openGuideForRow(row.index)
        }

        RowIconButton {
            id: favoriteButton
            objectName: "channel_row_favorite_" + row.channelId
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 30
            implicitHeight: 30
            glyph: row.isFavorite ? GlyphItem.StarFilled : GlyphItem.Star
            glyphSize: 18
            glyphColor: row.isFavorite ? Theme.warning : Theme.muted
            toolTip: row.favoriteToolTip
            onClicked: row.viewModel.toggleFavoriteRow(row.index)
        }
    }
}
