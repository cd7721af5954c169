import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The language picker: a header with the close button, then the nine languages, the current one checked.
// The arrows, Home and End move the focus from the tile that last had it; Escape and the close button
// leave without a choice. The overlay is no child of the mirrored window content, so the card mirrors
// itself; each language's name keeps its own direction.
T.Popup {
    id: dialog

    required property LanguagePickerViewModel model

    objectName: "language_picker_dialog"
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnPressOutside
    padding: 0
    width: parent ? Math.min(440, parent.width - 48) : 440
    height: parent ? Math.min(580, implicitHeight, parent.height - 48) : Math.min(580, implicitHeight)
    implicitHeight: header.height + divider.height + options.contentHeight + 2 * (14 + 6)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    onOpened: dialog.model.shown()

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.72) }

    background: Item {
        DropShadow {
            anchors.fill: box
            source: box
            verticalOffset: 12
            radius: 28
            samples: 57
            color: Qt.rgba(0, 0, 0, 0.5)
        }
        Rectangle {
            id: box
            anchors.fill: parent
            radius: Theme.dialogRadius
            color: Theme.dialogBackground
            border.width: 1
            border.color: Theme.dialogBorder
        }
    }

    Connections {
        target: dialog.model
        function onFocusRequested(index) {
            const tile = tiles.itemAt(index)
            if (tile)
                tile.forceActiveFocus(Qt.OtherFocusReason)
        }
        function onCentreRequested(index) {
            dialog.centre(index)
        }
    }

    // The tile in the middle of the list; until the popup has its size, once it has.
    property int pendingCentre: -1
    readonly property bool scrollSettled: opened && pendingCentre < 0 && !centring.running
    function centre(index) {
        const tile = tiles.itemAt(index)
        if (!tile)
            return
        if (options.height <= 0) {
            pendingCentre = index
            return
        }
        // The column places its tiles when it is polished, which may not have happened yet.
        column.forceLayout()
        const target = tile.y + tile.height / 2 - options.height / 2
        centring.to = Math.max(-options.topMargin,
                               Math.min(target, options.contentHeight + options.bottomMargin - options.height))
        centring.restart()
    }

    contentItem: FocusScope {
        id: card
        focus: true
        LayoutMirroring.enabled: L10n.isRtl
        LayoutMirroring.childrenInherit: true
        // Keys the focused control leaves reach the dialog here.
        Keys.onPressed: (event) => { event.accepted = dialog.model.handleKeyPress(event.key) }

        Item {
            id: header
            x: 24
            y: 20
            width: parent.width - 48
            height: Math.max(iconTile.height, heading.implicitHeight, closeButton.implicitHeight) + 16

            Rectangle {
                id: iconTile
                anchors.left: parent.left
                width: 36
                height: 36
                radius: 10
                color: Theme.accentTinted
                GlyphItem {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    glyph: GlyphItem.Language
                    color: Theme.accent
                }
            }
            Column {
                id: heading
                anchors.left: iconTile.right
                anchors.leftMargin: 14
                anchors.right: closeButton.left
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
                objectName: "language_picker_close_button"
                anchors.right: parent.right
                glyph: GlyphItem.Cross
                glyphSize: 20
                padding: 6
                onClicked: dialog.model.dismiss()

                ThemeToolTip {
                    visible: closeButton.hovered
                    text: dialog.model.closeTooltip
                }
            }
        }
        Rectangle {
            id: divider
            anchors.top: header.bottom
            width: parent.width
            height: 1
            color: Theme.hairline
        }

        Flickable {
            id: options
            objectName: "language_picker_scroll_view"
            anchors.top: divider.bottom
            anchors.topMargin: 14
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            // Room for the focus glow inside the clip.
            topMargin: 6
            bottomMargin: 6
            x: 24
            width: parent.width - 48
            contentWidth: width
            contentHeight: column.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: ThemeScrollBar { policy: T.ScrollBar.AlwaysOn }
            onHeightChanged: {
                if (height > 0 && dialog.pendingCentre >= 0) {
                    const index = dialog.pendingCentre
                    dialog.pendingCentre = -1
                    dialog.centre(index)
                }
            }

            NumberAnimation {
                id: centring
                target: options
                property: "contentY"
                duration: 120
                easing.type: Easing.OutCubic
            }

            Column {
                id: column
                // The scroll bar's side is the end.
                x: options.LayoutMirroring.enabled ? 14 : 6
                width: parent.width - 20
                spacing: 8

                Repeater {
                    id: tiles
                    model: dialog.model.options

                    delegate: LanguageOptionTile {
                        required property int index
                        required property var modelData

                        width: column.width
                        picker: dialog.model
                        optionIndex: index
                        option: modelData
                    }
                }
            }
        }
    }
}
