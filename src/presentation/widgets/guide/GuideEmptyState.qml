import QtQuick
import Nimbral

// In place of the grid when no channel passes the guide's filters.
Item {
    id: empty

    required property GuideToolbarViewModel viewModel
    required property GuideViewModel guide

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 460)
        spacing: 0

        GlyphItem {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            glyph: GlyphItem.TelevisionOff
            color: Theme.muted
        }
        Item { width: 1; height: 12 }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: empty.viewModel.state.emptyTitle
            font: Theme.fontAt(16, 600, Display.textScale)
            color: Theme.primaryText
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 6 }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: empty.viewModel.state.emptySubtitle
            font: Theme.fontAt(13, 400, Display.textScale)
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 14; visible: clearButton.visible }
        OutlinedButton {
            id: clearButton
            objectName: "tv_guide_empty_clear_search_button"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: empty.viewModel.state.showClearSearch
            text: empty.viewModel.state.clearSearchLabel
            glyph: GlyphItem.Cross
            glyphSize: 16
            onClicked: empty.guide.clearSearch()
        }
    }
}
