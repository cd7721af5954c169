import QtQuick
import Nimbral

// The movies pane at medium posters beside the series pane at extra large posters; one card of each is lit,
// as the pointer over it would light it.
GalleryFrame {
    id: page

    property bool settled: false
    readonly property var litCards: ["movie_card_m2", "series_card_focus_s1"]

    function find(item, name) {
        if (item.objectName === name && item.visible)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    Timer {
        interval: 50
        repeat: true
        running: !page.settled
        onTriggered: {
            const cards = page.litCards.map(name => page.find(page, name))
            if (cards.some(card => card === null))
                return
            cards.forEach(card => card.hoverFlag = true)
            page.settled = true
        }
    }

    Row {
        anchors.fill: parent

        MoviesPane {
            width: 900
            height: parent.height
            viewModel: page.fixture.movies
        }
        Rectangle {
            width: 1
            height: parent.height
            color: Theme.hairline
        }
        SeriesPane {
            width: parent.width - 901
            height: parent.height
            viewModel: page.fixture.series
        }
    }
}
