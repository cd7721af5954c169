import QtQuick
import QtQuick.Templates as T
import Nimbral

// The "Sources" chip of the top bar and the menu that drops down below it. The view model tracks the
// overlay flag: opening, closing without a choice and choosing each tell it.
OutlinedButton {
    id: control

    required property SourcesMenuViewModel menu
    property string toolTip

    objectName: "top_bar_sources_menu_button"
    implicitHeight: 36
    onClicked: {
        control.menu.open()
        popup.open()
    }

    contentItem: Row {
        spacing: 6

        GlyphItem {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            glyph: GlyphItem.Tune
            color: Theme.accent
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            value: control.text
            role: TextRole.LabelMedium
        }
        GlyphItem {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            glyph: GlyphItem.ArrowDropDown
            color: Theme.secondaryText
        }
    }

    ThemeToolTip {
        visible: control.hovered && !popup.visible
        text: control.toolTip
    }

    T.Popup {
        id: popup

        objectName: "sources_menu_popup"
        // Below the button, its end edge lined up with the button's end edge; inside the window, scrolling
        // when the entries are more than it holds.
        x: control.mirrored ? 0 : control.width - width
        y: control.height + 4
        width: 360
        margins: 8
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        padding: 6
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        onClosed: control.menu.cancel()

        background: Rectangle {
            radius: 10
            color: Theme.raised
            border.width: 1
            border.color: Theme.outline
        }

        contentItem: Flickable {
            id: scroller
            implicitHeight: column.implicitHeight
            contentHeight: column.implicitHeight
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            ThemeScrollBar.vertical: ThemeScrollBar {}

            Column {
                id: column
                width: scroller.width
                spacing: 0
                // The popup lives in the window's overlay, outside the mirrored page.
                LayoutMirroring.enabled: L10n.isRtl
                LayoutMirroring.childrenInherit: true

                Repeater {
                    id: rows
                    model: control.menu.entries

                    delegate: Loader {
                        id: row
                        required property var modelData
                        required property int index
                        readonly property Item menuEntry: modelData.divider ? null : item
                        readonly property bool menuCurrent: modelData.style === "source_active"
                        width: parent.width
                        sourceComponent: modelData.divider ? dividerRow : entryRow

                        Component {
                            id: dividerRow

                            Item {
                                height: 9

                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    height: 1
                                    color: Theme.hairline
                                }
                            }
                        }
                        Component {
                            id: entryRow

                            ThemeButton {
                                id: entry

                                readonly property bool sourceRow: row.modelData.style.startsWith("source")
                                readonly property bool activeSource: row.modelData.style === "source_active"
                                readonly property color tint: row.modelData.style === "error" ? Theme.error
                                    : entry.sourceRow && !entry.activeSource ? Theme.muted : Theme.accent
                                readonly property bool lit: keys.litIndex === row.index

                                objectName: "sources_menu_" + row.modelData.value
                                kind: ButtonKind.Text
                                enabled: row.modelData.enabled
                                // The menu keeps the keyboard; the lit entry shows where it is.
                                focusPolicy: Qt.NoFocus
                                hoverShown: lit
                                implicitHeight: 38
                                leftPadding: 10
                                rightPadding: 10
                                onClicked: {
                                    control.menu.choose(row.modelData.value)
                                    popup.close()
                                }

                                contentItem: Row {
                                    spacing: 10

                                    GlyphItem {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 18
                                        height: 18
                                        glyph: row.modelData.icon
                                        color: entry.enabled ? entry.tint : Theme.muted
                                    }
                                    AppText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: entry.availableWidth - 28 - (detail.visible ? detail.width + 10 : 0)
                                        value: row.modelData.label
                                        ownDirection: entry.sourceRow
                                        role: row.modelData.style === "accent" || entry.activeSource ? TextRole.TabLabelSelected
                                                                                                      : TextRole.LabelMedium
                                        color: !entry.enabled ? Theme.muted
                                               : row.modelData.style === "error" ? Theme.error
                                               : row.modelData.style === "accent" ? Theme.accent : Theme.primaryText
                                        elide: Text.ElideRight
                                    }
                                    AppText {
                                        id: detail
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: row.modelData.detail.length > 0
                                        value: row.modelData.detail
                                        role: TextRole.LabelSmall
                                        color: Theme.muted
                                    }
                                }
                            }
                        }
                    }
                }
            }
            MenuKeys {
                id: keys
                objectName: "sources_menu_keys"
                width: column.width
                height: column.height
                popup: popup
                rows: rows
                scroller: scroller
            }
        }
    }
}
