import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The global search: query bar, status row, filter tabs, the results of the visible tab and a footer. It
// follows its view model's open state; Escape and a press on the barrier close it through the view model.
// Keys are handled on the panel, so the arrows and Enter work while the query field has the focus. Place it
// in an item that fills the window: the panel keeps its margins from that item's edges.
T.Popup {
    id: dialog

    required property GlobalSearchViewModel viewModel
    readonly property var texts: viewModel.texts

    objectName: "global_search_dialog"
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 0
    width: parent ? Math.min(760, parent.width - 48) : 760
    height: parent ? Math.min(650, parent.height - 56) : 650
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }

    // Once the item is in its window.
    Component.onCompleted: Qt.callLater(() => { if (viewModel.isOpen) dialog.open() })
    onOpened: if (viewModel.isOpen) queryField.forceActiveFocus()
    onClosed: viewModel.close()

    Connections {
        target: dialog.viewModel
        function onIsOpenChanged() {
            if (dialog.viewModel.isOpen)
                dialog.open()
            else
                dialog.close()
        }
        function onQueryFocusRequested() { queryField.forceActiveFocus() }
    }


    background: Item {
        DropShadow {
            anchors.fill: panelBox
            source: panelBox
            verticalOffset: 12
            radius: 32
            samples: 65
            color: Qt.rgba(0, 0, 0, 0.55)
        }
        Rectangle {
            id: panelBox
            anchors.fill: parent
            radius: Theme.dialogRadius
            color: Theme.dialogBackground
            border.width: 1
            border.color: Theme.accent
        }
    }

    contentItem: FocusScope {
        id: panel
        objectName: "global_search_panel"
        focus: true
        // The overlay is no child of the mirrored window content, so the panel mirrors itself.
        LayoutMirroring.enabled: L10n.isRtl
        LayoutMirroring.childrenInherit: true
        // The field passes the arrows and Enter on, so they arrive here while it has the focus.
        Keys.onPressed: event => { if (dialog.viewModel.handleKey(event.key)) event.accepted = true }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 18
            spacing: 12

            // Query bar.
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                radius: 10
                color: Theme.raised

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 10
                    spacing: 10

                    GlyphItem {
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        glyph: GlyphItem.Search
                        color: Theme.accent
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        T.TextField {
                            id: queryField
                            objectName: "global_search_input"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            implicitHeight: contentHeight + topPadding + bottomPadding
                            focus: true
                            // Typing keeps the binding: the view model takes each edit and gives it back unchanged.
                            text: dialog.viewModel.queryText
                            font: Theme.font(TextRole.CardTitle, Display.textScale)
                            color: Theme.primaryText
                            selectionColor: Theme.selectionColor
                            selectedTextColor: Theme.primaryText
                            background: null
                            cursorDelegate: Rectangle {
                                width: 2
                                color: Theme.selectionHandleColor
                                visible: queryField.cursorVisible
                            }
                            onTextChanged: dialog.viewModel.setQuery(text)
                        }
                        AppText {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: queryField.length === 0 && queryField.preeditText.length === 0
                            value: dialog.texts.queryHint
                            role: TextRole.BodyMedium
                            color: Theme.muted
                            elide: Text.ElideRight
                        }
                    }
                    IconButton {
                        id: clearButton
                        objectName: "global_search_clear_button"
                        visible: dialog.viewModel.showClearButton
                        glyph: GlyphItem.Cross
                        glyphSize: 16
                        padding: 6
                        onClicked: dialog.viewModel.clearQuery()

                        ThemeToolTip {
                            visible: clearButton.hovered
                            text: dialog.texts.clearTooltip
                        }
                    }
                    Rectangle {
                        Layout.preferredWidth: escText.implicitWidth + 12
                        Layout.preferredHeight: 22
                        radius: 5
                        color: Theme.surface
                        border.width: 1
                        border.color: Theme.outline
                        LayoutMirroring.enabled: false

                        AppText {
                            id: escText
                            anchors.centerIn: parent
                            value: dialog.texts.escapeBadge
                            role: TextRole.BadgeCompact
                            color: Theme.muted
                        }
                    }
                }
            }

            // Status row.
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                spacing: 8

                Rectangle {
                    Layout.preferredWidth: 8
                    Layout.preferredHeight: 8
                    radius: 4
                    color: Theme.success
                }
                AppText {
                    objectName: "global_search_status_line"
                    Layout.fillWidth: true
                    value: dialog.viewModel.statusLine
                    role: TextRole.LabelMedium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                SearchProgressRing {
                    visible: dialog.viewModel.busy
                    Layout.preferredWidth: 13
                    Layout.preferredHeight: 13
                }
                AppText {
                    objectName: "global_search_busy_status"
                    visible: dialog.viewModel.busy
                    Layout.maximumWidth: 280
                    value: dialog.viewModel.busyStatus
                    role: TextRole.BodySmall
                    color: Theme.accent
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                TextButton {
                    objectName: "global_search_sync_server_button"
                    visible: !dialog.viewModel.busy
                    text: dialog.texts.syncServer
                    glyph: GlyphItem.Renew
                    glyphSize: 16
                    topPadding: 4
                    bottomPadding: 4
                    onClicked: dialog.viewModel.syncServer()
                }
            }

            // Filter tabs.
            Flickable {
                Layout.fillWidth: true
                Layout.preferredHeight: 34
                contentWidth: tabRow.implicitWidth
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Row {
                    id: tabRow
                    spacing: 8

                    Repeater {
                        model: [
                            { key: "global_search_tab_all", glyph: GlyphItem.Grid },
                            { key: "global_search_tab_live", glyph: GlyphItem.Television },
                            { key: "global_search_tab_movies", glyph: GlyphItem.Film },
                            { key: "global_search_tab_series", glyph: GlyphItem.VideoCollection }
                        ]
                        delegate: GlobalSearchTab {
                            required property var modelData
                            required property int index
                            objectName: modelData.key
                            glyph: modelData.glyph
                            text: dialog.texts.tabLabels[index]
                            count: dialog.viewModel.tabCounts[index]
                            selected: dialog.viewModel.filter === index
                            onClicked: dialog.viewModel.selectFilter(index)
                        }
                    }
                }
            }

            // Results, or the empty state.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ListView {
                    id: resultsList
                    objectName: "global_search_results_list"
                    anchors.fill: parent
                    visible: dialog.viewModel.rowCount > 0
                    clip: true
                    model: dialog.viewModel.results
                    reuseItems: true
                    cacheBuffer: 120
                    keyNavigationEnabled: false
                    boundsBehavior: Flickable.StopAtBounds
                    delegate: GlobalSearchResultRow {
                        viewModel: dialog.viewModel
                        playMovieTooltip: dialog.texts.playMovieTooltip
                    }
                    ThemeScrollBar.vertical: ThemeScrollBar { }
                }

                Column {
                    objectName: "global_search_empty_state"
                    visible: dialog.viewModel.rowCount === 0
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 40, 480)
                    spacing: 12

                    SearchProgressRing {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: dialog.viewModel.emptyState === GlobalSearchViewModel.Syncing
                        width: 34
                        height: 34
                        lineWidth: 3
                    }
                    GlyphItem {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: dialog.viewModel.emptyState !== GlobalSearchViewModel.Syncing
                        width: 40
                        height: 40
                        glyph: dialog.viewModel.emptyState === GlobalSearchViewModel.NoMatches ? GlyphItem.SearchOff
                                                                                                : GlyphItem.Explore
                        color: Theme.muted
                    }
                    AppText {
                        objectName: "global_search_empty_text"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        value: dialog.viewModel.emptyText
                        role: TextRole.TitleSmall
                    }
                    AppText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        value: dialog.texts.emptySyncHint
                        role: TextRole.BodySmall
                        color: Theme.muted
                    }
                }
            }

            // Footer.
            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                GlyphItem {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    glyph: GlyphItem.Keyboard
                    color: Theme.muted
                }
                AppText {
                    Layout.fillWidth: true
                    value: dialog.texts.footer
                    role: TextRole.BodySmall
                    color: Theme.muted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
