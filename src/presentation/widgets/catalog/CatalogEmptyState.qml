import QtQuick
import Nimbral

// What shows in place of an empty grid: loading, a search without hits, an empty category, a source without
// movies or the section's error, each with its key, icon, texts and button.
Item {
    id: root

    required property CatalogPaneViewModel viewModel
    readonly property bool movies: viewModel.kind === CatalogPaneViewModel.Movies
    readonly property int emptyKind: viewModel.texts.emptyState
    readonly property var keys: ["", "movies_loading_state", "movies_empty_search_state",
                                 "movies_empty_category_state", "movies_empty_source_state", "movies_error_state"]
    readonly property var buttonKeys: ["", "", "movies_reset_search_button", "movies_reset_category_button",
                                       "movies_refresh_source_button", "movies_retry_section_button"]

    Column {
        objectName: root.movies ? root.keys[root.emptyKind] : ""
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 12

        SearchProgressRing {
            objectName: "movies_loading_indicator"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.emptyKind === CatalogPaneViewModel.Loading
            width: 30
            height: 30
            lineWidth: 3
        }
        GlyphItem {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.emptyKind !== CatalogPaneViewModel.Loading
            width: 38
            height: 38
            glyph: root.emptyKind === CatalogPaneViewModel.Search ? GlyphItem.SearchOff
                 : root.emptyKind === CatalogPaneViewModel.Error ? GlyphItem.ErrorMark
                 : root.movies ? GlyphItem.Film : GlyphItem.VideoCollection
            color: root.emptyKind === CatalogPaneViewModel.Error ? Theme.error : Theme.muted
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            value: root.viewModel.texts.emptyMessage
            role: TextRole.TitleMedium
            font: Theme.fontAt(16, 600, Display.textScale)
        }
        AppText {
            width: parent.width
            visible: value.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            value: root.viewModel.texts.emptySecondary
            role: TextRole.BodyMedium
            font: Theme.fontAt(14, 400, Display.textScale)
            color: Theme.secondaryText
        }
        Loader {
            anchors.horizontalCenter: parent.horizontalCenter
            active: root.viewModel.texts.emptyButton.length > 0
            sourceComponent: root.emptyKind === CatalogPaneViewModel.Error ? filled : outlined
        }
    }

    Component {
        id: outlined
        OutlinedButton {
            objectName: root.movies ? root.buttonKeys[root.emptyKind] : ""
            text: root.viewModel.texts.emptyButton
            glyph: root.emptyKind === CatalogPaneViewModel.Source ? GlyphItem.Renew : GlyphItem.None
            onClicked: root.viewModel.emptyStateAction()
        }
    }
    Component {
        id: filled
        FilledButton {
            objectName: "movies_retry_section_button"
            text: root.viewModel.texts.emptyButton
            glyph: GlyphItem.Renew
            onClicked: root.viewModel.emptyStateAction()
        }
    }
}
