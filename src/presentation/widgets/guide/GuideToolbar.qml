import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Nimbral

// The guide's toolbar: title and time zone, the channel count, the search field, the day navigation with
// its date menu and Now, and the mapping, XMLTV, diagnostics and refresh buttons: four groups spread across
// the width, wrapping as needed.
Rectangle {
    id: toolbar

    required property GuideToolbarViewModel viewModel
    required property GuideViewModel guide
    readonly property guideToolbarState state: viewModel.state

    implicitHeight: flow.implicitHeight + 20
    color: Theme.surface

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }

    SpreadFlow {
        id: flow
        objectName: "tv_guide_toolbar_groups"
        x: toolbar.state.compact ? 14 : 20
        y: 10
        width: toolbar.width - 2 * x
        spacing: 12
        lineSpacing: 10
        mirrored: LayoutMirroring.enabled

        Row {
            spacing: 10
            height: 44

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: 9
                color: Theme.accentTinted
                border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)

                GlyphItem {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    glyph: GlyphItem.Calendar
                    color: Theme.accent
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Row {
                    spacing: 8

                    AppText {
                        value: toolbar.state.title
                        font: Theme.fontAt(18, 600, Display.textScale)
                        color: Theme.primaryText
                    }
                    Rectangle {
                        objectName: "tv_guide_timezone_badge"
                        anchors.verticalCenter: parent.verticalCenter
                        // Offsets read left to right in every language.
                        LayoutMirroring.enabled: false
                        LayoutMirroring.childrenInherit: true
                        width: zoneText.implicitWidth + 12
                        height: zoneText.implicitHeight + 4
                        radius: 5
                        color: Theme.raised
                        border.color: Theme.hairline

                        AppText {
                            id: zoneText
                            anchors.centerIn: parent
                            value: toolbar.state.timeZone
                            role: TextRole.TooltipLabel
                            font: Theme.fontAt(11.5, 500, Display.textScale)
                            color: Theme.secondaryText
                        }
                    }
                }
                AppText {
                    value: toolbar.state.channelsInView
                    role: TextRole.TooltipLabel
                    font: Theme.fontAt(12.5, 400, Display.textScale)
                    color: Theme.muted
                }
            }
        }

        SearchField {
            id: searchField
            objectName: "tv_guide_search_field"
            width: toolbar.state.searchWidth
            height: 40
            cornerRadius: 8
            idleBorderColor: Theme.hairline
            placeholder: toolbar.state.searchHint
            clearToolTip: toolbar.state.clearSearchToolTip
            onAccepted: toolbar.guide.searchEdited(text)
            onCleared: toolbar.guide.clearSearch()
            Component.onCompleted: {
                text = toolbar.guide.searchFieldText()
                toolbar.viewModel.registerSearchField(input)
            }

            Connections {
                target: searchField.input
                function onTextEdited() { toolbar.guide.searchEdited(searchField.text) }
            }
            Connections {
                target: toolbar.guide
                function onSearchTextAdopted(text) {
                    searchField.text = text
                    searchField.input.cursorPosition = text.length
                }
            }
        }

        Row {
            spacing: 4
            height: 44

            IconButton {
                id: previousButton
                objectName: "tv_guide_prev_day_button"
                anchors.verticalCenter: parent.verticalCenter
                enabled: toolbar.state.previousEnabled
                glyph: GlyphItem.ChevronForward
                // The chevron points the way the days run in the UI's direction.
                glyphMirrored: !L10n.isRtl
                glyphSize: 18
                onClicked: toolbar.viewModel.previousDay()

                ThemeToolTip {
                    visible: previousButton.hovered
                    text: toolbar.state.previousToolTip
                }
            }
            Rectangle {
                objectName: "tv_guide_date_selector_box"
                anchors.verticalCenter: parent.verticalCenter
                width: dateButton.implicitWidth
                height: 36
                radius: 8
                color: Theme.raised
                // The button draws no background of its own: the box shows its focus ring.
                border.color: dateButton.focusShown ? dateButton.colors.side : Theme.hairline
                border.width: dateButton.focusShown ? dateButton.colors.sideWidth : 1

                ThemeButton {
                    id: dateButton
                    objectName: "tv_guide_date_selector_button"
                    kind: ButtonKind.Icon
                    implicitWidth: dateFace.implicitWidth + 20
                    height: parent.height
                    onClicked: dateMenu.open()

                    contentItem: Item {}
                    background: Item {}

                    Row {
                        id: dateFace
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 7

                        GlyphItem {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            glyph: GlyphItem.Calendar
                            color: Theme.accent
                        }
                        AppText {
                            objectName: "tv_guide_selected_date_label"
                            anchors.verticalCenter: parent.verticalCenter
                            value: toolbar.state.dateLabel
                            role: TextRole.TooltipLabel
                            font: Theme.fontAt(13, 600, Display.textScale)
                            color: Theme.primaryText
                        }
                        GlyphItem {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14
                            height: 14
                            rotation: 90
                            glyph: GlyphItem.ChevronForward
                            color: Theme.secondaryText
                        }
                    }
                    ThemeToolTip {
                        visible: dateButton.hovered && !dateMenu.visible
                        text: toolbar.state.dateToolTip
                    }
                    T.Popup {
                        id: dateMenu
                        objectName: "tv_guide_date_menu"
                        readonly property real widestRow: {
                            let widest = 0
                            for (let i = 0; i < dateRows.count; ++i) {
                                const row = dateRows.itemAt(i)
                                if (row)
                                    widest = Math.max(widest, row.implicitWidth)
                            }
                            return widest
                        }
                        // Below the button, lined up with its start edge; inside the window, scrolling when the
                        // dates are more than it holds.
                        x: L10n.isRtl ? dateButton.width - width : 0
                        y: dateButton.height
                        width: Math.max(240, widestRow)
                        implicitHeight: implicitContentHeight
                        margins: 0
                        focus: true
                        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
                        background: Rectangle {
                            color: Theme.surface
                            border.color: Theme.hairline
                            radius: 6
                        }

                        contentItem: Flickable {
                            id: dateScroller
                            implicitHeight: dateColumn.implicitHeight
                            contentHeight: dateColumn.implicitHeight
                            clip: true
                            interactive: contentHeight > height
                            boundsBehavior: Flickable.StopAtBounds
                            ThemeScrollBar.vertical: ThemeScrollBar {}

                            Column {
                                id: dateColumn
                                width: dateScroller.width
                                // The list lives in the window's overlay, outside the mirrored page.
                                LayoutMirroring.enabled: L10n.isRtl
                                LayoutMirroring.childrenInherit: true

                                Repeater {
                                    id: dateRows
                                    model: toolbar.state.dates

                                    T.ItemDelegate {
                                        id: dateItem
                                        objectName: "tv_guide_date_menu_item_" + index
                                        required property var modelData
                                        required property int index
                                        readonly property Item menuEntry: dateItem
                                        readonly property bool menuCurrent: modelData.selected
                                        readonly property bool lit: dateKeys.litIndex === index
                                        width: dateColumn.width
                                        implicitWidth: dateFaceRow.implicitWidth
                                        height: 48
                                        hoverEnabled: true
                                        // The list keeps the keyboard; the lit date shows where it is.
                                        focusPolicy: Qt.NoFocus
                                        onClicked: {
                                            dateMenu.close()
                                            toolbar.viewModel.selectDate(index)
                                        }
                                        background: Rectangle { color: dateItem.lit ? Theme.hover : "transparent" }
                                        contentItem: Row {
                                            id: dateFaceRow
                                            spacing: 8
                                            leftPadding: 12
                                            rightPadding: 12

                                            GlyphItem {
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: 16
                                                height: 16
                                                glyph: dateItem.modelData.selected ? GlyphItem.RadioChecked
                                                                                   : GlyphItem.Calendar
                                                color: dateItem.modelData.selected ? Theme.accent : Theme.secondaryText
                                            }
                                            AppText {
                                                anchors.verticalCenter: parent.verticalCenter
                                                value: dateItem.modelData.label
                                                role: TextRole.TooltipLabel
                                                font: Theme.fontAt(13, dateItem.modelData.selected ? 600 : 400,
                                                                   Display.textScale)
                                                color: Theme.primaryText
                                            }
                                        }
                                    }
                                }
                            }
                            MenuKeys {
                                id: dateKeys
                                objectName: "tv_guide_date_menu_keys"
                                width: dateColumn.width
                                height: dateColumn.height
                                popup: dateMenu
                                rows: dateRows
                                scroller: dateScroller
                            }
                        }
                    }
                }
            }
            IconButton {
                id: nextButton
                objectName: "tv_guide_next_day_button"
                anchors.verticalCenter: parent.verticalCenter
                enabled: toolbar.state.nextEnabled
                glyph: GlyphItem.ChevronForward
                // The chevron points the way the days run in the UI's direction.
                glyphMirrored: L10n.isRtl
                glyphSize: 18
                onClicked: toolbar.viewModel.nextDay()

                ThemeToolTip {
                    visible: nextButton.hovered
                    text: toolbar.state.nextToolTip
                }
            }
            OutlinedButton {
                objectName: "tv_guide_now_button"
                anchors.verticalCenter: parent.verticalCenter
                text: toolbar.state.nowLabel
                glyph: GlyphItem.MyLocation
                glyphSize: 16
                onClicked: toolbar.viewModel.jumpToNow()
            }
        }

        Row {
            spacing: 6
            height: 44

            OutlinedButton {
                objectName: "tv_guide_map_channel_button"
                anchors.verticalCenter: parent.verticalCenter
                visible: toolbar.state.showMapButton
                text: toolbar.state.mapLabel
                glyph: GlyphItem.Link
                glyphSize: 16
                glyphColor: toolbar.state.mapped ? Theme.accent : Theme.secondaryText
                onClicked: toolbar.viewModel.openChannelMapping()
            }
            OutlinedButton {
                objectName: "tv_guide_xmltv_config_button"
                anchors.verticalCenter: parent.verticalCenter
                text: toolbar.state.xmltvLabel
                glyph: GlyphItem.Feed
                glyphSize: 16
                glyphColor: toolbar.state.xmltvActive ? Theme.accent : Theme.secondaryText
                onClicked: toolbar.viewModel.openXmltvConfig()
            }
            OutlinedButton {
                id: diagnosticsToggle
                objectName: "tv_guide_diagnostics_toggle_button"
                readonly property bool expanded: toolbar.state.diagnosticsExpanded
                anchors.verticalCenter: parent.verticalCenter
                visible: toolbar.state.showDiagnosticsToggle
                implicitHeight: Math.max(36, implicitContentHeight + topPadding + bottomPadding)
                text: toolbar.state.diagnosticsLabel
                glyph: GlyphItem.Analytics
                glyphSize: 16
                glyphColor: expanded ? Theme.accent : Theme.secondaryText
                onClicked: toolbar.viewModel.toggleDiagnostics()

                background: Rectangle {
                    radius: diagnosticsToggle.metrics.radius
                    color: diagnosticsToggle.expanded ? Theme.accentTinted : diagnosticsToggle.colors.background
                    border.width: Math.max(1, diagnosticsToggle.colors.sideWidth)
                    border.color: diagnosticsToggle.focusShown ? diagnosticsToggle.colors.side
                                                               : diagnosticsToggle.expanded ? Theme.accent
                                                                                            : Theme.hairline
                }
            }
            RowIconButton {
                objectName: "tv_guide_refresh_button"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 34
                implicitHeight: 34
                enabled: !toolbar.state.refreshing
                glyph: toolbar.state.refreshing ? GlyphItem.None : GlyphItem.Renew
                glyphSize: 18
                glyphColor: Theme.secondaryText
                toolTip: toolbar.state.refreshToolTip
                onClicked: toolbar.viewModel.refresh()

                Basic.BusyIndicator {
                    objectName: "tv_guide_refresh_spinner"
                    anchors.centerIn: parent
                    visible: toolbar.state.refreshing
                    running: visible
                    implicitWidth: 16
                    implicitHeight: 16
                    padding: 0
                    palette.dark: Theme.accent
                }
            }
        }
    }
}
