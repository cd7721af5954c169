import QtQuick
import Nimbral

// The details layer of a catalogue pane until the details pages exist: the item's title and a way back.
Rectangle {
    id: root

    required property CatalogPaneViewModel viewModel

    color: Theme.canvas

    TextButton {
        id: back
        objectName: root.viewModel.kind === CatalogPaneViewModel.Movies ? "movie_details_back_button"
                                                                         : "series_details_back_button"
        anchors.left: parent.left
        anchors.leftMargin: 24
        y: 18
        text: root.viewModel.details.backLabel
        onClicked: root.viewModel.closeDetails()
    }

    AppText {
        objectName: "catalog_details_title"
        anchors.top: back.bottom
        anchors.topMargin: 18
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        value: root.viewModel.details.title
        role: TextRole.HeadlineMedium
        wrapMode: Text.Wrap
    }
}
