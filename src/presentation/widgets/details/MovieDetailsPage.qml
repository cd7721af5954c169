import QtQuick
import Nimbral

// The open movie's details: the top bar, then the hero and the cast section in one scrolling area. A movie
// opened anew starts at the top.
Rectangle {
    id: root

    required property MovieDetailsViewModel viewModel
    property bool paneActive: true
    property string shownItemId

    objectName: "movie_details_page"
    color: Theme.canvas

    Binding {
        target: root.viewModel
        property: "paneActive"
        value: root.paneActive
    }

    Connections {
        target: root.viewModel
        function onPageChanged() {
            const id = root.viewModel.page.itemId
            if (id === root.shownItemId)
                return
            root.shownItemId = id
            scroll.contentY = scroll.originY
        }
    }
    Component.onCompleted: shownItemId = viewModel.page.itemId

    CinematicDetailsTopBar {
        id: topBar
        width: parent.width
        height: implicitHeight
        backLabel: root.viewModel.page.backLabel
        title: root.viewModel.page.title
        onBack: root.viewModel.back()
    }

    Flickable {
        id: scroll
        objectName: "movie_details_scroll_view"
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: scroll.width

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
            Item {
                width: parent.width
                height: 28
            }
        }

        ThemeScrollBar.vertical: ThemeScrollBar {}
    }
}
