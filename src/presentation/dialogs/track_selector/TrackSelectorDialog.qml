import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The audio or subtitle track list: a header with the close button, then the tracks, the one in use
// marked. A row click or its activation from the keyboard reports the track and closes; the list scrolls
// only once the dialog reaches its 460 px limit.
T.Popup {
    id: dialog

    required property TrackSelectorViewModel model

    objectName: "track_selector_dialog"
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(440, (parent ? parent.width : 440) - 48)
    height: Math.min(460, implicitHeight)
    implicitHeight: content.implicitHeight + topPadding + bottomPadding
    padding: 20

    T.Overlay.modal: Rectangle { color: "#99000000" }

    background: Item {
        DropShadow {
            anchors.fill: box
            source: box
            verticalOffset: 10
            radius: 24
            samples: 49
            color: "#80000000"
        }
        Rectangle {
            id: box
            anchors.fill: parent
            radius: 14
            color: Theme.surface
            border.width: 1
            border.color: Theme.outline
        }
    }

    contentItem: Column {
        id: content
        spacing: 0
        // The overlay is no child of the mirrored window content, so the dialog mirrors itself.
        LayoutMirroring.enabled: L10n.isRtl
        LayoutMirroring.childrenInherit: true

        Item {
            width: parent.width
            implicitHeight: Math.max(heading.implicitHeight, closeButton.implicitHeight)
            height: implicitHeight

            GlyphItem {
                id: icon
                anchors.left: parent.left
                y: 2
                width: 20
                height: 20
                glyph: dialog.model.icon
                color: Theme.accent
            }
            Column {
                id: heading
                anchors.left: icon.right
                anchors.right: closeButton.left
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                spacing: 4

                AppText {
                    width: parent.width
                    value: dialog.model.title
                    role: TextRole.SectionHeading
                    wrapMode: Text.Wrap
                }
                AppText {
                    width: parent.width
                    value: dialog.model.subtitle
                    role: TextRole.BodySmall
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                }
            }
            IconButton {
                id: closeButton
                objectName: "track_selector_close_button"
                anchors.right: parent.right
                glyph: GlyphItem.Cross
                glyphSize: 20
                padding: 6
                onClicked: dialog.model.close()

                ThemeToolTip {
                    visible: closeButton.hovered
                    text: dialog.model.closeTooltip
                }
            }
        }

        Item { width: 1; height: 14 }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        Item { width: 1; height: 14 }

        AppText {
            objectName: "track_selector_empty_text"
            visible: dialog.model.empty
            width: parent.width
            topPadding: 28 - baselineLift
            bottomPadding: 28 + baselineLift
            horizontalAlignment: Text.AlignHCenter
            value: dialog.model.emptyText
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }

        ListView {
            id: list
            objectName: "track_selector_list"
            visible: !dialog.model.empty
            width: parent.width
            implicitHeight: contentHeight
            height: Math.min(contentHeight, Math.max(0, 460 - dialog.topPadding - dialog.bottomPadding - y))
            interactive: contentHeight > height
            clip: true
            spacing: 6
            model: dialog.model.rows
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: ThemeScrollBar { visible: list.interactive }

            delegate: ThemeButton {
                id: row

                required property int index
                required property string label
                required property string badge
                required property bool selected

                objectName: "track_selector_row_" + index
                width: ListView.view.width
                leftPadding: 14
                rightPadding: 14
                topPadding: 12
                bottomPadding: 12
                onClicked: dialog.model.choose(index)

                contentItem: Item {
                    id: rowContent
                    implicitHeight: Math.max(labelText.implicitHeight, 20)

                    Rectangle {
                        id: radio
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        radius: 9
                        color: "transparent"
                        border.width: 2
                        border.color: row.selected ? Theme.accent : Theme.secondaryText
                        Rectangle {
                            anchors.centerIn: parent
                            width: 8
                            height: 8
                            radius: 4
                            visible: row.selected
                            color: Theme.accent
                        }
                    }
                    AppText {
                        id: labelText
                        objectName: "track_selector_label_" + row.index
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: radio.right
                        anchors.leftMargin: 12
                        width: parent.width - radio.width - 12 - (badgeBox.visible ? badgeBox.width + 10 : 0)
                        value: row.label
                        role: row.selected ? TextRole.CardTitle : TextRole.LabelLarge
                        color: Theme.primaryText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    // A file names its own languages; one past a third of the row is cut, so the label keeps
                    // its place.
                    Rectangle {
                        id: badgeBox
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        visible: row.badge.length > 0
                        width: badgeText.width + 12
                        height: badgeText.implicitHeight + 4
                        radius: 4
                        color: Theme.raised
                        border.width: 1
                        border.color: Theme.outline
                        AppText {
                            id: badgeText
                            objectName: "track_selector_badge_" + row.index
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, Math.max(0, rowContent.width / 3 - 12))
                            value: row.badge
                            role: TextRole.BadgeCompact
                            color: Theme.secondaryText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                }
                background: Rectangle {
                    radius: 10
                    color: row.selected ? Theme.accentTinted : (row.hovered ? Theme.hover : Theme.raised)
                    border.width: row.visualFocus ? 2 : 1
                    border.color: row.selected || row.visualFocus ? Theme.accent : Theme.outline
                }
            }
        }
    }
}
