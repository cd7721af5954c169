import QtQuick
import Nimbral

// The prompt in an episode's last seconds: the next episode with a button to play it and one to dismiss
// the prompt. Both give the stage the focus before they act.
UpNextCardFrame {
    id: card

    required property UpNextViewModel model
    readonly property upNextState st: model.state

    objectName: "up_next_prompt_overlay"
    full: st.full
    animKey: st.full ? st.promptAnimKey : ""
    minWidth: st.promptMinWidth
    maxWidth: st.promptMaxWidth

    Item {
        width: parent.width
        height: parent.height
        implicitWidth: thumb.implicitWidth + texts.implicitWidth + 12 + play.implicitWidth + 6 + dismiss.implicitWidth
        implicitHeight: Math.max(thumb.implicitHeight, texts.implicitHeight, play.implicitHeight, dismiss.implicitHeight)

    Row {
        id: row
        anchors.fill: parent

        UpNextThumbnail {
            id: thumb
            anchors.verticalCenter: parent.verticalCenter
            source: card.st.thumbnailSource
            imageKey: card.st.imageKey
            imageName: "up_next_episode_thumbnail"
            boxWidth: card.st.thumbnailWidth
            boxHeight: card.st.thumbnailHeight
            radius: card.st.thumbnailRadius
            gap: card.st.promptThumbnailGap
        }
        UpNextTexts {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, row.width - thumb.implicitWidth - 12 - play.width - 6 - dismiss.width)
            header: card.st.kicker
            headerName: card.st.full ? "up_next_header_label" : ""
            title: card.st.title
            titleName: "up_next_episode_title"
            full: card.st.full
            compact: card.st.compact
        }
        Item { width: 12; height: 1 }
        FilledButton {
            id: play
            objectName: "up_next_play_button"
            anchors.verticalCenter: parent.verticalCenter
            glyph: card.st.full ? GlyphItem.Play : GlyphItem.None
            glyphSize: 16
            text: card.st.playLabel
            // Room for Arabic labels, which sit lower than Latin ones.
            topPadding: 6
            bottomPadding: 6
            implicitHeight: Math.max(card.st.full ? (card.st.compact ? 34 : 38) : 26,
                                     implicitContentHeight + topPadding + bottomPadding)
            onClicked: card.model.play()
        }
        Item { width: 6; height: 1 }
        IconButton {
            id: dismiss
            objectName: "up_next_dismiss_button"
            anchors.verticalCenter: parent.verticalCenter
            glyph: GlyphItem.Cross
            glyphSize: card.st.full ? 18 : 16
            padding: 4
            implicitWidth: card.st.full ? 34 : 26
            implicitHeight: implicitWidth
            onClicked: card.model.dismiss()

            ThemeToolTip {
                visible: dismiss.hovered
                text: card.st.dismissTooltip
            }
        }
    }
    }
}
