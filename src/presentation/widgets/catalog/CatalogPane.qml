import QtQuick
import Nimbral

// A movies or series pane: the catalogue (search field, continue-watching shelf, then the poster grid or
// the empty state) and, while an item is selected, its details above it. Both layers stay built: under the
// details the catalogue takes no focus, rests and keeps the width its grid was last laid out at, so its
// columns, scroll position and anchor survive. Everything shown comes from the view model.
Rectangle {
    id: root

    required property CatalogPaneViewModel viewModel
    property bool paneActive: true
    // The continue-watching shelf above the grid, given by the home screen.
    property Component continueWatchingShelf: null

    readonly property bool detailsShown: viewModel.details.shown
    readonly property string prefix: viewModel.kind === CatalogPaneViewModel.Movies ? "movies" : "series"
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

    // The grid's offset with its top padding: 0 at the top.
    function gridOffset() { return grid.contentY + grid.topMargin }

    function relayout() {
        if (root.detailsShown || !grid.visible || grid.width <= 0 || grid.height <= 0)
            return
        const target = root.viewModel.layoutGrid(grid.width, grid.height, root.textScale, true, gridOffset())
        if (target < 0)
            return
        // Before the grid lays the new cells out, so the view does not visibly jump.
        grid.contentY = target - grid.topMargin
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
            grid.contentY = jump - grid.topMargin
    }

    onTextScaleChanged: relayout()

    Connections {
        target: root.viewModel
        function onSearchTextAdopted(text) {
            searchField.text = text
            searchField.input.cursorPosition = text.length
        }
        function onGridResetToTop() { grid.contentY = -grid.topMargin }
        function onRelayoutRequested() { root.relayout() }
    }

    Item {
        id: catalogue
        objectName: root.prefix + "_catalogue_layer"
        width: root.detailsShown && root.viewModel.grid.laidOut ? root.viewModel.grid.laidOutWidth : root.width
        height: root.height
        visible: !root.detailsShown
        enabled: !root.detailsShown

        SearchField {
            id: searchField
            objectName: root.prefix + "_search_field"
            x: 24
            y: 16
            width: Math.min(280, Math.max(120, parent.width - 48))
            height: 40
            placeholder: root.viewModel.texts.searchHint
            onAccepted: root.viewModel.searchSubmitted(text)
            onCleared: root.viewModel.clearSearch()
            Component.onCompleted: {
                text = root.viewModel.initialSearchText
                root.viewModel.registerSearchField(input)
            }
        }

        Connections {
            target: searchField.input
            function onTextEdited() { root.viewModel.searchEdited(searchField.text) }
            function onActiveFocusChanged() { root.viewModel.setSearchFocused(searchField.input.activeFocus) }
        }

        Loader {
            id: shelf
            objectName: root.prefix + "_continue_watching_shelf_slot"
            anchors.top: searchField.bottom
            anchors.topMargin: active ? 12 : 0
            width: parent.width
            height: active && item ? item.implicitHeight : 0
            active: root.continueWatchingShelf !== null && root.viewModel.texts.shelfVisible
            sourceComponent: root.continueWatchingShelf
        }

        GridView {
            id: grid
            objectName: root.viewModel.gridControlKey
            anchors.top: shelf.bottom
            anchors.topMargin: 4
            anchors.bottom: parent.bottom
            width: parent.width
            visible: !root.viewModel.texts.isEmpty
            clip: true
            // The last column's gap falls into the right padding, so n columns fit the content width.
            leftMargin: 24
            rightMargin: 24
            topMargin: 18
            bottomMargin: 28 - root.viewModel.grid.rowGap
            cellWidth: root.viewModel.grid.cellWidth
            cellHeight: root.viewModel.grid.cellHeight
            cacheBuffer: 0
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.viewModel.rows

            delegate: PosterCardStandIn {
                viewModel: root.viewModel
                tileWidth: root.viewModel.grid.tileWidth
                tileHeight: root.viewModel.grid.tileHeight
                labelHeight: root.viewModel.grid.labelHeight
                cacheWidth: root.viewModel.grid.artworkCacheWidth
                deferring: root.deferImages
            }

            ThemeScrollBar.vertical: ThemeScrollBar {
                topPadding: 6
                bottomPadding: 6
            }

            onWidthChanged: root.relayout()
            onHeightChanged: root.relayout()
            onVisibleChanged: root.relayout()
            Component.onCompleted: root.relayout()
        }

        Item {
            objectName: root.prefix + "_empty_state"
            visible: root.viewModel.texts.isEmpty
            anchors.top: shelf.bottom
            anchors.bottom: parent.bottom
            width: parent.width
        }
    }

    Item {
        id: detailsLayer
        anchors.fill: parent
        visible: root.detailsShown

        CatalogDetailsStandIn {
            id: details
            objectName: root.viewModel.details.fadeKey
            anchors.fill: parent
            viewModel: root.viewModel
            opacity: 1

            NumberAnimation {
                id: fade
                target: details
                property: "opacity"
                from: 0
                to: 1
                duration: Theme.duration(150, details.Display.reduceMotion)
                easing.type: Easing.OutCubic
            }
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
