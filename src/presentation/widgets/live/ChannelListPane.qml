import QtQuick
import Nimbral

// The middle column of live TV: the search field, the count strip, and the filtered channels or the empty
// state. Everything it shows comes from its view model; it keeps only the text being typed and the scroll.
Rectangle {
    id: root

    required property ChannelListViewModel viewModel
    // A flung list holds back logo loads until it settles.
    readonly property bool deferImages: list.flicking || Math.abs(list.verticalVelocity) > 2000

    color: Theme.surface

    Binding {
        target: root.viewModel
        property: "textScale"
        value: root.Display.textScale
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.hairline
    }

    Item {
        id: column
        anchors.fill: parent
        anchors.rightMargin: 1

        SearchField {
            id: searchField
            objectName: "channel_list_search_field"
            x: 10
            y: 10
            width: parent.width - 20
            height: 40
            cornerRadius: 6
            idleBorderColor: Theme.hairline
            focusBorderWidth: 1.2
            placeholder: root.viewModel.texts.searchHint
            clearToolTip: root.viewModel.texts.clearSearchToolTip
            onAccepted: root.viewModel.searchEdited(text)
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
        Connections {
            target: root.viewModel
            function onSearchTextAdopted(text) {
                searchField.text = text
                searchField.input.cursorPosition = text.length
            }
        }

        Item {
            id: strip
            anchors.top: searchField.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            height: badgeBelow ? 34 + badge.height + 4 : 34

            // The benchmark badge takes a line of its own below the count where the two would not both read whole
            // side by side (in most languages at the list's first width).
            readonly property bool badgeBelow: root.viewModel.isSyntheticBenchmark
                                               && Math.ceil(Theme.lineWidth(count.text, count.font)) + 8 + badge.width
                                                  > width

            AppText {
                id: count
                objectName: "channel_list_count"
                anchors.left: parent.left
                anchors.right: strip.badgeBelow ? parent.right : stripEnd.left
                anchors.rightMargin: strip.badgeBelow ? 0 : 8
                y: Math.round((34 - height) / 2)
                value: root.viewModel.texts.showingCount
                role: TextRole.TooltipLabel
                font: Theme.fontAt(12.5, 500, Display.textScale)
                color: Theme.secondaryText
                maximumLineCount: 1
                // A five-figure count of a large list takes a pixel or two less before it would be cut.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * 0.85))
                elide: Text.ElideRight
            }

            Item {
                id: stripEnd
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: root.viewModel.isSyntheticBenchmark ? badge.width : guideButton.width
                height: 34

                Rectangle {
                    id: badge
                    objectName: "channel_list_synthetic_badge"
                    visible: root.viewModel.isSyntheticBenchmark
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    width: badgeText.implicitWidth + 16
                    height: 26
                    radius: 6
                    color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.14)
                    border.width: 1
                    border.color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.45)

                    AppText {
                        id: badgeText
                        anchors.centerIn: parent
                        value: root.viewModel.texts.syntheticBadge
                        role: TextRole.TooltipLabel
                        font: Theme.fontAt(11.5, 600, Display.textScale)
                        color: Theme.warning
                    }
                }

                ThemeButton {
                    id: guideButton
                    objectName: "channel_list_toggle_guide_button"
                    visible: !root.viewModel.isSyntheticBenchmark
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    kind: ButtonKind.Raised
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 5
                    bottomPadding: 5
                    onClicked: root.viewModel.toggleGuide()

                    contentItem: Row {
                        spacing: 6
                        GlyphItem {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 15
                            height: 15
                            glyph: GlyphItem.Calendar
                            color: Theme.accent
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            value: root.viewModel.texts.guideButton
                            role: TextRole.TooltipLabel
                            font: Theme.fontAt(12.5, 600, Display.textScale)
                            color: Theme.primaryText
                        }
                    }
                    background: Rectangle {
                        radius: 6
                        color: guideButton.hovered ? Theme.hover : Theme.raised
                        border.width: guideButton.visualFocus ? 1.2 : 1
                        border.color: guideButton.visualFocus ? Theme.accent : Theme.hairline
                    }
                }
            }
        }

        Rectangle {
            id: divider
            anchors.top: strip.bottom
            anchors.topMargin: 6
            width: parent.width
            height: 1
            color: Theme.hairline
        }

        ListView {
            id: list
            objectName: "channel_list_view"
            anchors.top: divider.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            topMargin: 4
            bottomMargin: 4
            visible: root.viewModel.emptyState === ChannelListViewModel.None
            clip: true
            reuseItems: true
            cacheBuffer: 0
            // No current row: the view would keep it alive out of sight, so it would never come back into view as a
            // row shown again, and its logo never be asked for again.
            currentIndex: -1
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            model: root.viewModel.rows

            delegate: ChannelRow {
                width: ListView.view.width
                height: root.viewModel.rowExtent
                viewModel: root.viewModel
                deferring: root.deferImages
            }

            ThemeScrollBar.vertical: ThemeScrollBar {
                topPadding: 6
                bottomPadding: 6
            }

            // A new list (another category, another search) keeps the offset as far as it reaches.
            property real offsetBeforeReset: 0
            // Off while rows are handed other channels, so they do not animate from the old channels' look.
            property bool animateLooks: true
            function keepOffset() {
                forceLayout()
                const reach = Math.max(0, contentHeight + topMargin + bottomMargin - height)
                contentY = originY - topMargin + Math.min(offsetBeforeReset, reach)
            }
            Connections {
                target: root.viewModel.rows
                function onRowsAboutToBeReplaced() {
                    list.offsetBeforeReset = list.contentY - list.originY + list.topMargin
                    list.animateLooks = false
                }
                function onRowsReplaced() {
                    list.keepOffset()
                    Qt.callLater(() => list.animateLooks = true)
                }
            }
            Connections {
                target: root.viewModel
                function onSourceSwitched() {
                    list.offsetBeforeReset = 0
                    list.keepOffset()
                }
            }
        }

        Column {
            objectName: "channel_list_empty_state"
            visible: root.viewModel.emptyState !== ChannelListViewModel.None
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 24
            anchors.verticalCenter: list.verticalCenter
            spacing: 12

            GlyphItem {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 32
                height: 32
                glyph: root.viewModel.emptyState === ChannelListViewModel.Search ? GlyphItem.SearchOff
                                                                                  : GlyphItem.TelevisionOff
                color: Theme.muted
            }
            AppText {
                objectName: "channel_list_empty_message"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                value: root.viewModel.texts.emptyMessage
                role: TextRole.BodySmall
            }
            TextButton {
                objectName: "channel_list_reset_search_button"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.viewModel.emptyState === ChannelListViewModel.Search
                text: root.viewModel.texts.resetSearch
                onClicked: root.viewModel.clearSearch()
            }
        }
    }
}
