import QtQuick
import Nimbral

// A plain card of the poster grid: the poster, the title under it, a resume bar and an outline for the
// playing movie. A click opens the item.
Item {
    id: card

    required property int index
    required property string itemId
    required property string title
    required property string subtitle
    required property string posterSource
    required property string monogram
    required property bool isFavorite
    required property real progress
    required property bool isActive

    property CatalogPaneViewModel viewModel
    property real tileWidth: 0
    property real tileHeight: 0
    property real labelHeight: 0
    property int cacheWidth: 300
    property bool deferring: false

    width: tileWidth
    height: tileHeight

    ThemeButton {
        id: button
        objectName: "poster_card_" + card.itemId
        anchors.fill: parent
        kind: ButtonKind.Icon
        onClicked: card.viewModel.openRow(card.index)
        contentItem: Item {}
        background: Rectangle {
            color: button.hovered ? Theme.hover : Theme.surface
            border.width: card.isActive || button.visualFocus ? 1.5 : 1
            border.color: card.isActive || button.visualFocus ? Theme.accent : Theme.hairline
        }
    }

    PosterArtwork {
        id: poster
        x: 1
        y: 1
        width: card.tileWidth - 2
        height: card.tileWidth * 1.5 - 2
        source: card.posterSource
        monogram: card.monogram
        title: card.title
        subtitle: card.subtitle
        cacheWidth: card.cacheWidth
        deferring: card.deferring
    }

    // The bar fills from the left in every language.
    Rectangle {
        LayoutMirroring.enabled: false
        visible: card.progress >= 0
        anchors.left: poster.left
        anchors.bottom: poster.bottom
        width: poster.width * Math.max(0, card.progress)
        height: 3
        color: Theme.accent
    }

    AppText {
        anchors.top: poster.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        height: card.labelHeight - 16
        value: card.title
        role: TextRole.CardTitle
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
