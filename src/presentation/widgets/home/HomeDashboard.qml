import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The start page of the workspace once a playlist is loaded: header, notice, now-playing banner,
// navigation cards, continue-watching shelf and subscription card in one scrolling column. Without a
// playlist it shows nothing but its background.
Rectangle {
    id: root

    required property HomeDashboardViewModel viewModel
    property bool paneActive: true
    readonly property homeDashboardLayout layout: viewModel.layout

    objectName: "home_dashboard_pane"
    color: Theme.canvas

    // The width and the active flag may arrive before the view model does.
    onWidthChanged: if (viewModel) viewModel.setWidth(width)
    onPaneActiveChanged: if (viewModel) viewModel.paneActive = paneActive
    onViewModelChanged: {
        viewModel.setWidth(width)
        viewModel.paneActive = paneActive
    }

    Flickable {
        id: scroll
        objectName: "home_dashboard_scroll"
        anchors.fill: parent
        visible: root.viewModel.hasPlaylist
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: column.height + root.layout.topMargin + root.layout.bottomMargin

        T.ScrollBar.vertical: ThemeScrollBar { objectName: "home_dashboard_scrollbar" }

        Column {
            id: column
            x: (scroll.width - width) / 2
            y: root.layout.topMargin
            width: root.layout.contentWidth

            HomeHeroHeader {
                width: parent.width
                viewModel: root.viewModel
            }

            Item {
                width: 1
                height: 16
                visible: root.viewModel.notice.shown
            }
            HomeNoticeStrip {
                width: parent.width
                visible: root.viewModel.notice.shown
                viewModel: root.viewModel
            }

            Item {
                width: 1
                height: 18
                visible: root.viewModel.banner.state.shown
            }
            NowPlayingBanner {
                width: parent.width
                visible: root.viewModel.banner.state.shown
                viewModel: root.viewModel.banner
            }

            Item {
                width: 1
                height: 22
            }
            GridLayout {
                id: cards
                width: parent.width
                columns: root.layout.cardsInRow ? 3 : 1
                columnSpacing: root.layout.cardSpacing
                rowSpacing: root.layout.cardSpacing

                NavigationCard {
                    objectName: "home_card_live_tv"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    content: root.viewModel.cards.liveTv
                    glyph: GlyphItem.LiveTv
                    onActivated: root.viewModel.openLiveTv()
                }
                NavigationCard {
                    objectName: "home_card_movies"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    content: root.viewModel.cards.movies
                    glyph: GlyphItem.Film
                    onActivated: root.viewModel.openMovies()
                }
                NavigationCard {
                    objectName: "home_card_series"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    content: root.viewModel.cards.series
                    glyph: GlyphItem.VideoCollection
                    onActivated: root.viewModel.openSeries()
                }
            }

            Item {
                width: 1
                height: 24
                visible: shelfFrame.visible
            }
            Rectangle {
                id: shelfFrame
                width: parent.width
                height: shelf.implicitHeight + 2
                visible: root.viewModel.shelf.count > 0
                radius: 14
                color: "transparent"
                border.width: 1
                border.color: Theme.hairline
                // Rounds the shelf's own square corners to the frame's.
                layer.enabled: visible
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: shelfFrame.width
                        height: shelfFrame.height
                        radius: shelfFrame.radius
                    }
                }

                ContinueWatchingShelf {
                    id: shelf
                    x: 1
                    y: 1
                    width: parent.width - 2
                    entries: root.viewModel.shelf
                    title: root.viewModel.cards.shelfTitle
                }
            }

            Item {
                width: 1
                height: 24
                visible: root.viewModel.subscription.shown
            }
            SubscriptionCard {
                width: parent.width
                visible: root.viewModel.subscription.shown
                viewModel: root.viewModel
            }
        }
    }
}
