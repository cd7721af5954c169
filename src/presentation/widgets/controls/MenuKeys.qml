import QtQuick
import QtQuick.Templates as T

// The keyboard of a menu of entries, however the menu was opened. Like a drop-down list it takes the keys while
// the menu is open and hands the focus back when it closes: to the menu's button once the keyboard has been used
// (the keys go on from there), else where it was. The current choice (else the first entry) is lit on opening;
// the arrows, Home and End move the light over the entries that can be chosen, Enter or Space does what a click
// on the lit entry does, Escape closes. The lit row is the menu's own passing state.
//
// Each row the repeater makes, dividers included, offers `menuEntry` (the entry's button, null for a divider)
// and `menuCurrent` (whether it shows the current choice); an entry draws itself lit when `litIndex` is its row.
// Laid over the rows, the same size, it also lights the entry the pointer moves onto, so pointer and keys share
// one light. A pointer that rests where the menu opens lights nothing until it moves.
Item {
    id: keys

    required property T.Popup popup
    required property Repeater rows
    // The menu's scrolling area, when it has one: the lit entry is kept in view.
    property Flickable scroller: null
    // Where the focus goes when the menu closes after a key, unless the choice has taken it elsewhere.
    property Item button: popup.parent
    property int litIndex: -1
    // Rows made as the menu opens are laid out, and the popup fitted into the window, only at the next polish:
    // the lit row is brought into view again then.
    readonly property real litTop: {
        const line = rows.itemAt(litIndex)
        return line ? line.y : -1
    }

    // The keyboard was in use: on the button when the menu opened, or in the menu. The button then takes the
    // focus back with its ring shown; a menu used with the pointer alone leaves the focus where it was.
    property bool byKeys: false
    property Item focusBefore: null
    // Where the pointer was when the menu first saw it, while it has not moved since.
    property var restingAt: undefined

    focus: true

    function entryAt(row) {
        const line = rows.itemAt(row)
        return line ? line.menuEntry : null
    }
    function choosable(row) {
        const entry = entryAt(row)
        return entry !== null && entry.enabled
    }
    // The next row from `from` in the direction `by` that can be chosen; `from` itself when there is none.
    function step(from, by) {
        for (let row = from + by; row >= 0 && row < rows.count; row += by) {
            if (choosable(row))
                return row
        }
        return from
    }
    function light() {
        for (let row = 0; row < rows.count; ++row) {
            const line = rows.itemAt(row)
            if (line && line.menuCurrent && choosable(row)) {
                litIndex = row
                return
            }
        }
        litIndex = step(-1, 1)
    }
    function showLit() {
        const line = rows.itemAt(litIndex)
        if (!scroller || !line || scroller.height <= 0)
            return
        const top = line.mapToItem(scroller.contentItem, 0, 0).y
        if (top < scroller.contentY)
            scroller.contentY = top
        else if (top + line.height > scroller.contentY + scroller.height)
            scroller.contentY = top + line.height - scroller.height
    }

    onLitIndexChanged: showLit()
    onLitTopChanged: showLit()

    Connections {
        target: keys.scroller
        function onHeightChanged() { keys.showLit() }
        function onContentHeightChanged() { keys.showLit() }
    }

    HoverHandler {
        id: pointer
        onPointChanged: {
            if (!keys.popup.opened || !pointer.hovered)
                return
            const at = pointer.point.scenePosition
            if (keys.restingAt === undefined) {
                keys.restingAt = at
                return
            }
            if (at.x === keys.restingAt.x && at.y === keys.restingAt.y)
                return
            const y = pointer.point.position.y
            for (let row = 0; row < keys.rows.count; ++row) {
                const line = keys.rows.itemAt(row)
                if (line && y >= line.y && y < line.y + line.height) {
                    if (keys.choosable(row))
                        keys.litIndex = row
                    return
                }
            }
        }
    }

    Keys.onPressed: event => {
        const key = event.key
        if (key === Qt.Key_Up)
            litIndex = step(litIndex, -1)
        else if (key === Qt.Key_Down)
            litIndex = step(litIndex, 1)
        else if (key === Qt.Key_Home)
            litIndex = step(-1, 1)
        else if (key === Qt.Key_End)
            litIndex = step(rows.count, -1)
        else if (key !== Qt.Key_Return && key !== Qt.Key_Enter && key !== Qt.Key_Space && key !== Qt.Key_Escape)
            return
        event.accepted = true
        byKeys = true
        if (key === Qt.Key_Escape)
            popup.close()
        else if ((key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Space) && choosable(litIndex))
            entryAt(litIndex).clicked()
    }

    Connections {
        target: keys.popup
        function onAboutToShow() {
            keys.byKeys = keys.button !== null && keys.button.activeFocus
            keys.focusBefore = keys.button ? keys.button.Window.activeFocusItem : null
            keys.restingAt = undefined
            if (keys.scroller)
                keys.scroller.contentY = 0
            keys.light()
        }
        function onClosed() {
            // Where the window put the focus: back where it was, on its root, or nowhere. A dialog the choice
            // opened keeps it.
            const window = keys.button ? keys.button.Window : null
            const now = window ? window.activeFocusItem : null
            let lost = !now || now === window.contentItem
            for (let item = now; item && !lost; item = item.parent)
                lost = item === keys.popup.contentItem
            if (keys.byKeys && (lost || now === keys.focusBefore) && keys.button && keys.button.visible
                    && keys.button.enabled) {
                keys.button.forceActiveFocus(Qt.TabFocusReason)
                // A window that has given the button its focus back already gave it for a reason that hides the
                // ring; the focus call above then changes nothing.
                if (keys.button.focusReason !== undefined)
                    keys.button.focusReason = Qt.TabFocusReason
            } else if (!keys.byKeys && lost && keys.focusBefore)
                keys.focusBefore.forceActiveFocus()
            keys.focusBefore = null
            keys.litIndex = -1
        }
    }
}
