import QtQuick
import Nimbral

// A series' card in the grid: over its poster, while lit, one button to its seasons and episodes, a
// labelled pill when the label fits, else a round icon.
PosterCardFrame {
    id: card

    objectName: "series_card_focus_" + itemId
    starKey: "series_fav_" + itemId
    onOpen: viewModel.openRow(itemIndex)
    onToggleFavorite: viewModel.toggleFavoriteRow(itemIndex)

    PosterCardAction {
        objectName: "series_hover_action_" + card.itemId
        anchors.centerIn: parent
        glyph: GlyphItem.Playlist
        glyphSize: card.look.seriesIcon
        circlePadding: card.look.seriesPadding
        maxWidth: Math.max(0, parent.width - 12)
        label: card.look.seriesPill ? card.look.episodesLabel : ""
        labelSize: card.look.pillLabelSize
        labelWeight: card.look.pillLabelWeight
        fill: Theme.accent
        ink: Theme.onAccent
        toolTip: card.look.episodesLabel
        toolTipDelay: card.look.actionToolTipDelay
        onClicked: card.open()
    }
}
