import QtQuick
import QtQuick.Templates as T

// The entries of a drop-down's open list. The list takes the keyboard while it is open, however it was
// opened: a box opened with the pointer never had the focus, which stays with a field elsewhere, so the
// arrows, Enter and Escape would reach that field instead. Each key goes on to the box, which moves the
// highlight, chooses and closes as it does for a list opened from the keyboard.
ListView {
    required property T.ComboBox comboBox

    focus: true
    clip: true
    model: comboBox.popup.visible ? comboBox.delegateModel : null
    currentIndex: comboBox.highlightedIndex
    Keys.forwardTo: [comboBox]
}
