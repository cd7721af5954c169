import QtQuick
import QtQuick.Controls
import Nimbral

// The frame of every routed dialog: modal, dimmed, centred, closed by a press outside or Escape, which
// completes it without a result.
Popup {
    id: popup

    required property int dialogId
    required property DialogRouter router
    property string component
    property QtObject viewModel
    property var properties: ({})
    // Set by the host when the router closed the dialog itself.
    property bool dismissed: false

    function finish(result) {
        router.complete(dialogId, result)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (!dismissed) router.dismissedByUser(dialogId)

    background: Rectangle {
        color: Theme.dialogBackground
        border.color: Theme.dialogBorder
        radius: Theme.dialogRadius
    }
}
