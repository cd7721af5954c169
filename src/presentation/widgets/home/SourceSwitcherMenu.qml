import QtQuick
import QtQuick.Templates as T
import Nimbral

// The source switcher's menu: entries 48 high with an icon and a text, dividers between the groups. A
// choice answers the entry's value; dismissing answers nothing. The keys work it however it opened (MenuKeys).
T.Popup {
    id: menu

    required property SourceSwitcherModel entries
    signal chosen(string value)

    width: 340
    // Inside the window, scrolling when the entries are more than it holds.
    margins: 8
    padding: 6
    modal: false
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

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
            // The menu lives in the window's overlay, outside the mirrored screen.
            LayoutMirroring.enabled: L10n.isRtl
            LayoutMirroring.childrenInherit: true

            Repeater {
                id: rows
                model: menu.entries

                delegate: Item {
                    id: line

                    required property string value
                    required property string label
                    required property string kindLabel
                    required property bool isDivider
                    required property bool isSource
                    required property bool isActive
                    required property bool isAccent
                    required property int glyph
                    required property int index
                    readonly property Item menuEntry: isDivider ? null : entry
                    readonly property bool menuCurrent: isActive

                    width: column.width
                    height: isDivider ? 9 : 48

                    Rectangle {
                        visible: line.isDivider
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: Theme.hairline
                    }

                    T.ItemDelegate {
                        id: entry
                        objectName: "home_source_switcher_entry_" + line.value
                        readonly property bool lit: keys.litIndex === line.index
                        visible: !line.isDivider
                        anchors.fill: parent
                        hoverEnabled: true
                        // The menu keeps the keyboard; the lit entry shows where it is.
                        focusPolicy: Qt.NoFocus
                        onClicked: {
                            menu.close()
                            menu.chosen(line.value)
                        }

                        background: Rectangle {
                            radius: 6
                            color: entry.lit ? Theme.hover : "transparent"
                        }
                        contentItem: Row {
                            spacing: 12
                            leftPadding: 10
                            rightPadding: 10

                            GlyphItem {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                glyph: line.glyph
                                color: line.isSource && !line.isActive ? Theme.muted : Theme.accent
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: entry.width - 52

                                AppText {
                                    width: parent.width
                                    value: line.label
                                    ownDirection: line.isSource
                                    role: line.isActive ? TextRole.TabLabelSelected : TextRole.LabelLarge
                                    color: line.isAccent ? Theme.accent : Theme.primaryText
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                                AppText {
                                    visible: line.isSource
                                    width: parent.width
                                    value: line.kindLabel
                                    role: TextRole.BodySmall
                                    font: Theme.fontAt(12, 400, Display.textScale)
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }
        }
        MenuKeys {
            id: keys
            objectName: "home_source_switcher_keys"
            width: column.width
            height: column.height
            popup: menu
            rows: rows
            scroller: scroller
        }
    }
}
