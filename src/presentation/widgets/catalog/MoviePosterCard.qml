import QtQuick
import Nimbral

// A movie's card in the grid: over its poster, while lit or playing, Play and Details.
PosterCardFrame {
    id: card

    objectName: "movie_card_" + itemId
    starKey: "movie_fav_" + itemId
    onOpen: viewModel.openRow(itemIndex)
    onToggleFavorite: viewModel.toggleFavoriteRow(itemIndex)

    // Scaled down to fit between 6 px margins.
    Row {
        anchors.centerIn: parent
        spacing: card.look.overlayGap
        scale: Math.min(1, Math.max(0, parent.width - 12) / Math.max(1, implicitWidth))

        PosterCardAction {
            objectName: "movie_hover_play_" + card.itemId
            anchors.verticalCenter: parent.verticalCenter
            glyph: GlyphItem.Play
            glyphSize: card.look.playIcon
            circlePadding: card.look.playPadding
            fill: Theme.accent
            ink: Theme.onAccent
            toolTip: card.look.playLabel
            toolTipDelay: card.look.actionToolTipDelay
            onClicked: card.viewModel.playRow(card.itemIndex)
        }
        PosterCardAction {
            objectName: "movie_hover_details_" + card.itemId
            anchors.verticalCenter: parent.verticalCenter
            glyph: GlyphItem.InfoMark
            glyphSize: card.look.detailsIcon
            circlePadding: card.look.detailsPadding
            fill: Qt.rgba(Theme.raised.r, Theme.raised.g, Theme.raised.b, 0.92)
            ink: Theme.primaryText
            toolTip: card.look.detailsLabel
            toolTipDelay: card.look.actionToolTipDelay
            onClicked: card.open()
        }
    }
}
