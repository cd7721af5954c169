import QtQuick
import Nimbral

// The catalogue's header: icon, title and counter at the start; search field, sort order and poster size at
// the end, wrapping under the title when the bar is too narrow for one line.
Item {
    id: bar

    required property CatalogPaneViewModel viewModel
    readonly property alias searchField: searchField
    readonly property string prefix: viewModel.kind === CatalogPaneViewModel.Movies ? "movies" : "series"
    readonly property real innerWidth: width - 48
    readonly property bool mirrored: LayoutMirroring.enabled
    // x of a group at the start or the end of the bar, in either direction.
    function startX(item) { return mirrored ? width - 24 - item.width : 24 }
    function endX(item) { return mirrored ? 24 : width - 24 - item.width }
    // The controls on one line; a narrower bar wraps them too.
    readonly property real controlsFullWidth: searchField.width + sort.width + sizeSelector.width + 20
    readonly property bool oneLine: titleGroup.implicitWidth + 16 + controlsFullWidth <= innerWidth

    implicitHeight: 14 + (oneLine ? Math.max(titleGroup.height, controls.height)
                                  : titleGroup.height + 12 + controls.height) + 14 + 1

    Row {
        id: titleGroup
        x: bar.startX(titleGroup)
        y: 14 + (bar.oneLine ? (Math.max(height, controls.height) - height) / 2 : 0)
        spacing: 10

        GlyphItem {
            objectName: bar.prefix + "_catalog_icon"
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            glyph: bar.viewModel.kind === CatalogPaneViewModel.Movies ? GlyphItem.Film : GlyphItem.VideoCollection
            color: Theme.accent
        }
        AppText {
            objectName: bar.prefix + "_catalog_title"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 320, Math.max(40, bar.innerWidth - 32 - counter.width - 20))
            value: bar.viewModel.texts.title
            ownDirection: true
            role: TextRole.HeadlineSmall
            font: Theme.fontAt(22, 600, Display.textScale)
            // The font's own line height: a fixed one lets an Arabic fallback font draw below the box, where
            // the icon and the counter, centred on the box, no longer meet its letters.
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.0
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Rectangle {
            id: counter
            anchors.verticalCenter: parent.verticalCenter
            width: counterText.implicitWidth + 16
            height: counterText.implicitHeight + 8
            radius: 6
            color: Theme.raised
            border.width: 1
            border.color: Theme.hairline

            AppText {
                id: counterText
                objectName: bar.prefix + "_catalog_counter"
                anchors.centerIn: parent
                value: bar.viewModel.texts.counter
                role: TextRole.CountCaption
            }
        }
    }

    Flow {
        id: controls
        width: Math.min(bar.controlsFullWidth, bar.innerWidth)
        x: bar.oneLine ? bar.endX(controls) : bar.startX(controls)
        y: bar.oneLine ? 14 + (Math.max(titleGroup.height, height) - height) / 2 : titleGroup.y + titleGroup.height + 12
        spacing: 10

        SearchField {
            id: searchField
            objectName: bar.prefix + "_search_field"
            width: bar.viewModel.searchFieldWidth(bar.innerWidth)
            height: 40
            placeholder: bar.viewModel.texts.searchHint
            clearToolTip: bar.viewModel.texts.clearSearchToolTip
        }

        ThemeComboBox {
            id: sort
            objectName: bar.prefix + "_sort_dropdown"
            // As wide as its longest entry, or as the header is where it is narrower.
            width: Math.min(implicitWidth, bar.innerWidth)
            glyph: GlyphItem.Sort
            glyphMirrored: true
            model: bar.viewModel.texts.sortEntries
            shownIndex: bar.viewModel.texts.sortIndex
            onChosen: index => bar.viewModel.setSortOrder(index)
        }

        PosterSizeSelector {
            id: sizeSelector
            keyPrefix: bar.prefix
            values: bar.viewModel.texts.posterSizes
            onChanged: sizeName => bar.viewModel.setPosterSize(sizeName)
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
}
