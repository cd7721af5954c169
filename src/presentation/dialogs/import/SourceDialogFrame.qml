import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The frame of the source dialogs: modal and dimmed, at most `maxWidth` wide, a header with the icon,
// title, subtitle and close button, then the content, which scrolls once the window is too short for it,
// and an optional footer that stays in view below it.
// The overlay is no child of the mirrored window content, so the frame mirrors itself.
T.Popup {
    id: frame

    property real maxWidth: 560
    property int icon: GlyphItem.None
    property string title
    property string subtitle
    property string closeTooltip
    property string closeKey
    property bool closeEnabled: true
    default property alias content: body.data
    // Below the scrolling content, always in view: the dialog's buttons and what reports on them.
    property alias footerContent: footerColumn.data
    readonly property bool hasFooter: footerColumn.children.length > 0
    // What the frame takes around the content, and the gap between content items: for a dialog that fits
    // a part of its content to the room left.
    readonly property real chromeHeight: header.height + 48 + footerHeight
    readonly property real bodySpacing: body.spacing
    readonly property real footerHeight: hasFooter ? footerColumn.implicitHeight + 14 : 0

    signal closeRequested()

    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 0
    width: parent ? Math.min(maxWidth, parent.width - 32) : maxWidth
    // Centred when it opens or the window changes height. Once it has shown itself laid out, its own height
    // changes never move its top edge: it grows down to the window's bottom margin and its content scrolls
    // beyond, so what lies under the pointer stays.
    height: parent ? Math.min(implicitHeight, parent.height - (keptTop >= 0 ? keptTop + 16 : 32)) : implicitHeight
    implicitHeight: header.height + body.implicitHeight + 48 + footerHeight
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? (keptTop >= 0 ? keptTop : centredTop()) : 0

    property real keptTop: -1
    // Opened, and not yet through a frame's layout: its content's heights are not final.
    property bool settling: false

    // Whether the item or one inside it takes the focus from Tab: a field, a choice or a button.
    function holdsControl(item) {
        if (!item.visible) return false
        if (item.activeFocusOnTab) return true
        for (let i = 0; i < item.children.length; ++i)
            if (holdsControl(item.children[i])) return true
        return false
    }
    // Where the content's room may end: below a row of the form, or inside a row (a list of cards) below a part
    // that holds a control when the part after it holds one of its own. A heading or a hint thus never shows
    // without its field, nor a field without its error line.
    function rowEnds() {
        const ends = []
        for (let i = 0; i < body.children.length; ++i) {
            const row = body.children[i]
            if (!row.visible) continue
            ends.push(row.y + row.height)
            const parts = []
            for (let j = 0; j < row.children.length; ++j)
                if (row.children[j].visible && row.children[j].height > 0) parts.push(row.children[j])
            parts.sort((a, b) => a.y - b.y)
            for (let j = 0; j + 1 < parts.length; ++j) {
                if (holdsControl(parts[j]) && holdsControl(parts[j + 1]))
                    ends.push(row.y + parts[j].y + parts[j].height)
            }
        }
        return ends.sort((a, b) => a - b)
    }
    readonly property var rowEndsNow: rowEnds()
    // The end of what the form shows when scrolled to `top` in a room of `room`: the lowest row end within it, so
    // what stands below the form, an error card among it, never lies over half a field. A row taller than the room
    // shows cut.
    function shownRowsEnd(top, room) {
        const bottom = top + room
        if (body.implicitHeight <= bottom + 0.5) return bottom
        let end = -1
        for (let i = 0; i < rowEndsNow.length && rowEndsNow[i] <= bottom + 0.5; ++i)
            end = rowEndsNow[i]
        return end > top + 0.5 ? end : bottom
    }
    // Scrolls the form to show whole the row that holds the focused item (or that part of a row, or the item,
    // where the row is taller than the room).
    function showFocusedRow(focused) {
        let part = null
        let row = focused
        while (row && row.parent !== body) {
            part = row
            row = row.parent
        }
        if (!row || !row.visible) return
        const room = scroller.height
        let top = row.y
        let bottom = row.y + row.height
        if (bottom - top > room && part && part !== focused) {
            top = row.y + part.y
            bottom = top + part.height
        }
        if (bottom - top > room) {
            const at = focused.mapToItem(body, 0, 0)
            top = at.y
            bottom = at.y + focused.height
        }
        if (top >= scroller.contentY - 0.5 && bottom <= shownRows.height + 0.5) return
        const lastTop = Math.max(0, scroller.contentHeight - room)
        scroller.contentY = Math.min(lastTop, Math.max(0, bottom > shownRows.height ? bottom - room : top))
    }
    // The most height a part of the footer may take beside the rest of it, so that the header, a band of the form and
    // the footer's buttons stay in view, whatever a stranger's error message holds.
    function footerRoomFor(part) {
        if (!parent) return Number.POSITIVE_INFINITY
        let others = 0
        for (let i = 0; i < footerColumn.children.length; ++i) {
            const child = footerColumn.children[i]
            if (child !== part && child.visible) others += child.height + footerColumn.spacing
        }
        const most = parent.height - (keptTop >= 0 ? keptTop + 16 : 32)
        return most - header.height - 62 - Math.min(body.implicitHeight, 120) - others
    }
    function centredTop() {
        return parent ? Math.round((parent.height - height) / 2) : 0
    }
    function recentre() {
        keptTop = -1
        keptTop = centredTop()
    }
    onOpened: settling = true
    onClosed: {
        settling = false
        keptTop = -1
    }

    Connections {
        target: frame.parent
        function onHeightChanged() {
            if (frame.keptTop >= 0) frame.recentre()
        }
    }

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }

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

    contentItem: FocusScope {
        id: scope

        readonly property var shownIn: Window.window

        focus: true
        LayoutMirroring.enabled: L10n.isRtl
        LayoutMirroring.childrenInherit: true

        // The form follows the focus that Tab moves through it.
        Connections {
            target: frame.visible ? scope.shownIn : null
            function onActiveFocusItemChanged() {
                const focused = scope.shownIn.activeFocusItem
                if (focused && scroller.interactive) frame.showFocusedRow(focused)
            }
        }
        // The window lays items out just before this, on the GUI thread.
        Connections {
            target: frame.settling ? scope.shownIn : null
            function onAfterAnimating() {
                frame.settling = false
                frame.recentre()
            }
        }

        Item {
            id: header
            x: 24
            y: 20
            width: parent.width - 48
            height: Math.max(heading.implicitHeight, closeButton.implicitHeight) + 16

            Rectangle {
                id: iconBox
                anchors.left: parent.left
                width: 40
                height: 40
                radius: 10
                color: Theme.accentTinted
                GlyphItem {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    glyph: frame.icon
                    color: Theme.accent
                }
            }
            Column {
                id: heading
                anchors.left: iconBox.right
                anchors.leftMargin: 14
                anchors.right: closeButton.left
                anchors.rightMargin: 8
                spacing: 4

                AppText {
                    width: parent.width
                    value: frame.title
                    role: TextRole.SectionHeading
                    wrapMode: Text.Wrap
                }
                AppText {
                    width: parent.width
                    value: frame.subtitle
                    role: TextRole.BodySmall
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                }
            }
            IconButton {
                id: closeButton
                objectName: frame.closeKey
                anchors.right: parent.right
                enabled: frame.closeEnabled
                glyph: GlyphItem.Cross
                glyphSize: 20
                padding: 6
                onClicked: frame.closeRequested()

                ThemeToolTip {
                    visible: closeButton.hovered
                    text: frame.closeTooltip
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.hairline
            }
        }

        Flickable {
            id: scroller
            objectName: "source_dialog_scroller"
            anchors.top: header.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            height: (frame.hasFooter ? footerColumn.y - 14 : parent.height - 12) - y
            contentWidth: width
            contentHeight: body.implicitHeight
            clip: true
            // Text heights are fractions of a pixel, so content that fits may exceed its room by a rounding error.
            interactive: contentHeight - height > 0.5
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: ThemeScrollBar { visible: scroller.interactive }

            // Only whole rows show at the bottom edge, however far the form is scrolled.
            Item {
                id: shownRows
                width: scroller.width
                height: frame.shownRowsEnd(scroller.contentY, scroller.height)
                clip: true

                Column {
                    id: body
                    x: 24
                    width: scroller.width - 48
                    spacing: 14
                }
            }
        }

        Column {
            id: footerColumn
            x: 24
            width: parent.width - 48
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            spacing: 14
            visible: frame.hasFooter
        }
    }
}
