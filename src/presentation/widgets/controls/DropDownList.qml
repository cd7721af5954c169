import QtQuick
import QtQuick.Templates as T

// The entries of a drop-down's open list. The list takes the keyboard while it is open, however it was
// opened: a box opened with the pointer never had the focus, which stays with a field elsewhere, so the
// arrows, Enter and Escape would reach that field instead. Each key goes on to the box, which moves the
// highlight, chooses and closes as it does for a list opened from the keyboard.
ListView {
    id: list

    required property T.ComboBox comboBox
    // Where the focus was when the list opened. A window without a focus scope at its root gives the focus to
    // the root when a popup closes; it goes back here instead.
    property Item focusBefore: null
    // The box gets its focus back from the closing popup for a reason of the popup's own, which would take its
    // focus ring away; a box that wore the ring when its list opened wears it again.
    property int keyReasonBefore: -1

    focus: true
    clip: true
    model: comboBox.popup.visible ? comboBox.delegateModel : null
    currentIndex: comboBox.highlightedIndex
    Keys.forwardTo: [comboBox]

    Connections {
        target: list.comboBox.popup
        function onAboutToShow() {
            list.focusBefore = list.comboBox.Window.activeFocusItem
            list.keyReasonBefore = list.comboBox.visualFocus ? list.comboBox.focusReason : -1
        }
        function onClosed() {
            const now = list.comboBox.Window.activeFocusItem
            if (list.focusBefore && (!now || now === list.comboBox.Window.contentItem))
                list.focusBefore.forceActiveFocus()
            if (list.keyReasonBefore >= 0 && list.comboBox.activeFocus)
                list.comboBox.focusReason = list.keyReasonBefore
            list.focusBefore = null
        }
    }
}
