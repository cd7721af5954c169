import QtQuick
import Nimbral

// A movies or series pane: the catalogue (header bar, section error banner, continue-watching shelf, then
// the poster grid or the empty state) and, while an item is selected, its details above it. Both layers stay built: under the
// details the catalogue takes no focus, rests and keeps the width its grid was last laid out at, so its
// columns, scroll position and anchor survive. Everything shown comes from the view model.
Rectangle {
    id: root

    required property CatalogPaneViewModel viewModel
    property bool paneActive: true
    // The continue-watching shelf above the grid, given by the home screen.
    property Component continueWatchingShelf: null
    // The details page of the selected item; it stays built while the catalogue shows.
    property Component detailsPage: null

    readonly property bool detailsShown: viewModel.details.shown
    readonly property string prefix: viewModel.kind === CatalogPaneViewModel.Movies ? "movies" : "series"
    readonly property SearchField searchField: header.searchField
    // A flung grid holds back poster loads until it settles.
    readonly property bool deferImages: grid.flicking || Math.abs(grid.verticalVelocity) > 2000
    readonly property real textScale: Display.textScale
    property real settleTarget: 0

    color: Theme.canvas

    Binding {
        target: root.viewModel
        property: "paneActive"
        value: root.paneActive
    }

    // The grid's offset with its top padding: 0 at the top. A relayout may move the grid's origin.
    function gridOffset() { return grid.contentY - grid.originY + grid.topMargin }
    function jumpGrid(offset) { grid.contentY = grid.originY + offset - grid.topMargin }

    // The grid takes its area's size only here: its offset is read before any of its cells move, and the
    // anchor target is set once they have, before the frame is drawn, so the view does not visibly jump.
    function relayout() {
        if (root.detailsShown)
            return
        const offset = gridOffset()
        const width = gridArea.width
        const height = gridArea.height
        let target = -1
        if (!root.viewModel.texts.isEmpty && width > 0 && height > 0)
            target = root.viewModel.layoutGrid(width, height, root.textScale, true, offset)
        grid.width = width
        grid.height = height
        grid.forceLayout()
        // Without an anchor the offset stays where it was, even when the grid's own relayout moved its origin.
        if (target < 0) {
            if (Math.abs(gridOffset() - offset) > 0.01)
                jumpGrid(offset)
            return
        }
        jumpGrid(target)
        root.settleTarget = target
        Qt.callLater(root.settle)
    }

    function settle() {
        if (!grid.visible)
            return
        grid.forceLayout()
        const realMax = Math.max(0, grid.contentHeight + grid.topMargin + grid.bottomMargin - grid.height)
        const jump = root.viewModel.settleGrid(root.settleTarget, realMax, gridOffset())
        if (jump >= 0)
            jumpGrid(jump)
    }

    // Arrow keys move the focus to the neighbouring card, scrolling its row into view.
    function focusNeighbour(item, key) {
        const target = root.viewModel.neighbourCard(item, key, root.LayoutMirroring.enabled)
        if (target < 0)
            return false
        const row = root.viewModel.gridRowOf(target)
        grid.positionViewAtIndex(row, ListView.Contain)
        const rowItem = grid.itemAtIndex(row)
        const card = rowItem ? rowItem.cardOf(target) : null
        if (card)
            card.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    onTextScaleChanged: relayout()

    Connections {
        target: root.viewModel
        function onSearchTextAdopted(text) {
            root.searchField.text = text
            root.searchField.input.cursorPosition = text.length
        }
        function onGridResetToTop() { root.jumpGrid(0) }
        function onRelayoutRequested() { root.relayout() }
    }

    Item {
        id: catalogue
        objectName: root.prefix + "_catalogue_layer"
        width: root.detailsShown && root.viewModel.grid.laidOut ? root.viewModel.grid.laidOutWidth : root.width
        height: root.height
        visible: !root.detailsShown
        enabled: !root.detailsShown

        CatalogHeaderBar {
            id: header
            width: parent.width
            height: implicitHeight
            viewModel: root.viewModel
        }

        Connections {
            target: root.searchField
            function onAccepted() { root.viewModel.searchSubmitted(root.searchField.text) }
            function onCleared() { root.viewModel.clearSearch() }
        }
        Component.onCompleted: {
            root.searchField.text = root.viewModel.initialSearchText
            root.viewModel.registerSearchField(root.searchField.input)
        }

        Connections {
            target: root.searchField.input
            function onTextEdited() { root.viewModel.searchEdited(root.searchField.text) }
            function onActiveFocusChanged() { root.viewModel.setSearchFocused(root.searchField.input.activeFocus) }
        }

        SectionErrorBanner {
            id: banner
            anchors.top: header.bottom
            width: parent.width
            height: visible ? implicitHeight : 0
            visible: root.viewModel.texts.bannerText.length > 0
            viewModel: root.viewModel
        }

        Loader {
            id: shelf
            objectName: root.prefix + "_continue_watching_shelf_slot"
            anchors.top: banner.bottom
            anchors.topMargin: active ? 12 : 0
            width: parent.width
            height: active && item ? item.implicitHeight : 0
            active: root.continueWatchingShelf !== null && root.viewModel.texts.shelfVisible
            sourceComponent: root.continueWatchingShelf
        }

        Item {
            id: gridArea
            anchors.top: shelf.bottom
            anchors.topMargin: 4
            anchors.bottom: parent.bottom
            width: parent.width
            onWidthChanged: root.relayout()
            onHeightChanged: root.relayout()
        }

        // One list row holds a grid row's cards, so whole rows with their cards are pooled and reused as
        // they scroll by (a grid view builds a new card for every cell that comes into view).
        ListView {
            id: grid
            objectName: root.viewModel.gridControlKey
            x: gridArea.x
            y: gridArea.y
            visible: !root.viewModel.texts.isEmpty
            clip: true
            topMargin: 18
            bottomMargin: 28 - root.viewModel.grid.rowGap + root.viewModel.grid.rowSpacing
            spacing: root.viewModel.grid.rowSpacing
            cacheBuffer: 0
            reuseItems: true
            currentIndex: -1
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            model: root.viewModel.gridRows
            // A view rebuilds its rows and goes back to its start when its own mirroring changes: the list of
            // rows never mirrors, while the rows and their cards still inherit the pane's mirroring, so a change
            // of language direction keeps the user's place.
            LayoutMirroring.enabled: false

            delegate: Item {
                id: gridRow

                required property int firstItem
                required property int cardCount

                function cardOf(item) { return cards.itemAt(item - firstItem) }
                function forgetHover() {
                    for (let i = 0; i < cards.count; ++i)
                        cards.itemAt(i).hoverFlag = false
                }

                width: grid.width
                height: root.viewModel.grid.rowHeight

                ListView.onPooled: forgetHover()
                ListView.onReused: forgetHover()

                // Its width fixed, so a short last row starts at the leading edge in either direction.
                Row {
                    x: 24
                    width: root.viewModel.grid.contentWidth
                    height: root.viewModel.grid.tileHeight
                    spacing: root.viewModel.grid.cellWidth - root.viewModel.grid.tileWidth

                    Repeater {
                        id: cards
                        model: PosterRowCardsModel {
                            source: root.viewModel.rows
                            firstItem: gridRow.firstItem
                            cardCount: gridRow.cardCount
                        }
                        delegate: root.viewModel.kind === CatalogPaneViewModel.Movies ? movieCard : seriesCard
                    }
                }
            }

            Component {
                id: movieCard
                MoviePosterCard {
                    viewModel: root.viewModel
                    tileWidth: root.viewModel.grid.tileWidth
                    tileHeight: root.viewModel.grid.tileHeight
                    labelHeight: root.viewModel.grid.labelHeight
                    cacheWidth: root.viewModel.grid.artworkCacheWidth
                    deferring: root.deferImages
                    onArrowPressed: event => event.accepted = root.focusNeighbour(itemIndex, event.key)
                }
            }
            Component {
                id: seriesCard
                SeriesPosterCard {
                    viewModel: root.viewModel
                    tileWidth: root.viewModel.grid.tileWidth
                    tileHeight: root.viewModel.grid.tileHeight
                    labelHeight: root.viewModel.grid.labelHeight
                    cacheWidth: root.viewModel.grid.artworkCacheWidth
                    deferring: root.deferImages
                    onArrowPressed: event => event.accepted = root.focusNeighbour(itemIndex, event.key)
                }
            }

            ThemeScrollBar.vertical: ThemeScrollBar {
                objectName: root.prefix + "_catalog_scroll_bar"
                topPadding: 6
                bottomPadding: 6
            }

            onVisibleChanged: root.relayout()
            Component.onCompleted: root.relayout()
        }

        CatalogEmptyState {
            visible: root.viewModel.texts.isEmpty
            anchors.top: shelf.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            viewModel: root.viewModel
        }
    }

    Item {
        id: detailsLayer
        anchors.fill: parent
        visible: root.detailsShown

        Loader {
            id: details
            objectName: root.viewModel.details.fadeKey
            anchors.fill: parent
            sourceComponent: root.detailsPage
            opacity: 1
        }

        NumberAnimation {
            id: fade
            target: details
            property: "opacity"
            from: 0
            to: 1
            duration: Theme.duration(150, details.Display.reduceMotion)
            easing.type: Easing.OutCubic
        }

        // Each item opened fades in anew; none under reduced motion.
        property string fadedKey
        Connections {
            target: root.viewModel
            function onDetailsChanged() {
                const key = root.detailsShown ? root.viewModel.details.fadeKey : ""
                if (key === detailsLayer.fadedKey)
                    return
                detailsLayer.fadedKey = key
                fade.stop()
                details.opacity = 1
                if (key.length > 0 && fade.duration > 0)
                    fade.restart()
            }
        }
    }
}
