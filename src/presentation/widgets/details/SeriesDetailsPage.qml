import QtQuick
import Nimbral

// The open series' details: the top bar, then one list whose header holds the hero, the cast section and
// the season bar (or the loading, error or empty block), and whose rows are the season's episodes. Rows
// have one fixed height and are built only while in view. The list's offset stays with the pane; a series
// opened anew starts at the top.
Rectangle {
    id: root

    required property SeriesDetailsViewModel viewModel
    property bool paneActive: true

    objectName: "series_details_page"
    color: Theme.canvas

    Binding {
        target: root.viewModel
        property: "paneActive"
        value: root.paneActive
    }

    property string shownItemId
    // While the user has not scrolled, or has scrolled back to the top, the page stays at its top as the
    // details, cast and season bar arrive or the header rewraps: the list would otherwise keep its first row
    // where it was and push the header up.
    property bool heldAtTop: true

    function holdAtTop() {
        if (heldAtTop) list.contentY = list.originY
    }

    // Another season (or new details) resets the rows, and a reset list starts again at its top: the user's
    // offset is carried across, up to the new end. The list handles the reset before or after this page does,
    // so both its reset and its count restore the offset; it is forgotten once the reset is over.
    property real offsetAcrossReset: -1

    function restoreOffset() {
        if (offsetAcrossReset < 0)
            return
        const end = Math.max(0, list.contentHeight - list.height)
        list.contentY = list.originY + Math.min(offsetAcrossReset, end)
    }

    Connections {
        target: root.viewModel.episodes
        function onModelAboutToBeReset() {
            if (root.heldAtTop)
                return
            root.offsetAcrossReset = list.contentY - list.originY
            Qt.callLater(() => root.offsetAcrossReset = -1)
        }
        function onModelReset() { root.restoreOffset() }
    }

    Connections {
        target: root.viewModel
        function onPageChanged() {
            const id = root.viewModel.page.itemId
            if (id === root.shownItemId)
                return
            root.shownItemId = id
            root.heldAtTop = true
            root.holdAtTop()
        }
    }
    Component.onCompleted: shownItemId = viewModel.page.itemId

    CinematicDetailsTopBar {
        id: topBar
        width: parent.width
        height: implicitHeight
        backLabel: root.viewModel.page.backLabel
        title: root.viewModel.page.title
        chipText: root.viewModel.page.chipText
        onBack: root.viewModel.back()
    }

    ListView {
        id: list
        objectName: "series_details_scroll_view"
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 0
        model: root.viewModel.episodes
        // A view rebuilds its items and goes back to its start when its own mirroring changes, which a vertical
        // list has no use for: the list itself never mirrors, while its header and rows still inherit the
        // page's mirroring, so a change of language direction keeps the user's place.
        LayoutMirroring.enabled: false
        // Every row shares one layout: the width inside a card, between the list's and the card's margins.
        readonly property episodeRowLayout rowLayout: root.viewModel.episodeRowLayout(width - 56 - 24)

        onMovementStarted: root.heldAtTop = false
        onMovementEnded: root.heldAtTop = contentY - originY < 1
        onOriginYChanged: root.holdAtTop()
        onContentHeightChanged: root.holdAtTop()
        onCountChanged: {
            root.restoreOffset()
            root.holdAtTop()
        }

        header: Column {
            width: list.width
            onHeightChanged: root.holdAtTop()

            CinematicDetailsHero {
                width: parent.width
                height: implicitHeight
                viewModel: root.viewModel.hero
            }
            CastAndInformationSection {
                width: parent.width
                height: implicitHeight
                viewModel: root.viewModel.cast
            }
            SeriesDetailsBodyBlock {
                width: parent.width
                viewModel: root.viewModel
            }
            Item {
                width: parent.width
                height: list.count > 0 ? 16 : 0
            }
        }
        footer: Item {
            width: list.width
            height: list.count > 0 ? 36 : 28
        }
        delegate: EpisodeRow {
            x: 28
            width: list.width - 56
            height: root.viewModel.rowExtent
            rows: root.viewModel.episodes
            layout: list.rowLayout
        }

        ThemeScrollBar.vertical: ThemeScrollBar { objectName: "series_details_scroll_bar" }
    }
}
