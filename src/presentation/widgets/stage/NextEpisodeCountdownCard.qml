import QtQuick
import Nimbral

// The countdown after an episode has ended: the seconds left before the next one plays, with play now
// and cancel. One row on a wide stage, the buttons under the text otherwise and on mini cards.
UpNextCardFrame {
    id: card

    required property UpNextViewModel model
    readonly property upNextState st: model.state
    readonly property bool wide: st.full && st.countdownWide
    // The seconds left are the point of the card: where one row cannot hold the countdown line whole beside
    // both buttons, the buttons go under the text as on a narrow stage.
    readonly property bool oneRow: wide && thumb.implicitWidth + texts.headerWidth + 12 + playNow.implicitWidth + 6
                                           + cancel.implicitWidth <= maxWidth - 2 * padding
    readonly property real buttonHeight: st.full ? (oneRow && !st.compact ? 38 : 34) : 24

    objectName: "next_episode_countdown_overlay"
    full: st.full
    animKey: st.full ? st.countdownAnimKey : ""
    minWidth: st.countdownMinWidth
    maxWidth: st.countdownMaxWidth

    Item {
        id: layout
        width: parent.width
        height: parent.height
        implicitWidth: card.oneRow ? top.naturalWidth + 12 + playNow.implicitWidth + 6 + cancel.implicitWidth
                                   : Math.max(top.naturalWidth, playNow.implicitWidth + 6 + cancel.implicitWidth)
        implicitHeight: card.oneRow ? Math.max(top.implicitHeight, playNow.implicitHeight)
                                    : top.implicitHeight + 8 + playNow.implicitHeight

        Row {
            id: top
            readonly property real naturalWidth: thumb.implicitWidth + texts.implicitWidth
            width: card.oneRow ? layout.width - 12 - playNow.width - 6 - cancel.width : layout.width
            y: card.oneRow ? (layout.height - height) / 2 : 0

            UpNextThumbnail {
                id: thumb
                anchors.verticalCenter: parent.verticalCenter
                source: card.st.thumbnailSource
                imageKey: card.st.imageKey
                imageName: "next_episode_countdown_thumbnail"
                boxWidth: card.st.thumbnailWidth
                boxHeight: card.st.thumbnailHeight
                radius: card.st.thumbnailRadius
                gap: card.st.countdownThumbnailGap
            }
            UpNextTexts {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, top.width - thumb.implicitWidth)
                header: card.st.countdownText
                headerName: "next_episode_countdown_text"
                title: card.st.title
                titleName: "next_episode_countdown_title"
                full: card.st.full
                compact: card.st.compact
            }
        }
        FilledButton {
            id: playNow
            objectName: "next_episode_play_now_button"
            x: card.oneRow ? top.width + 12 : 0
            y: card.oneRow ? (layout.height - height) / 2 : top.height + 8
            width: card.oneRow ? implicitWidth : layout.width - 6 - cancel.width
            glyph: card.wide ? GlyphItem.Play : GlyphItem.None
            glyphSize: 16
            text: card.st.playNowLabel
            // Room for Arabic labels, which sit lower than Latin ones.
            topPadding: 6
            bottomPadding: 6
            implicitHeight: Math.max(card.buttonHeight, implicitContentHeight + topPadding + bottomPadding)
            onClicked: card.model.playNow()
        }
        OutlinedButton {
            id: cancel
            objectName: "next_episode_cancel_countdown_button"
            x: layout.width - width
            y: playNow.y
            text: card.st.cancelLabel
            // Room for Arabic labels, which sit lower than Latin ones.
            topPadding: 6
            bottomPadding: 6
            implicitHeight: Math.max(card.buttonHeight, implicitContentHeight + topPadding + bottomPadding)
            onClicked: card.model.cancel()
        }
    }
}
