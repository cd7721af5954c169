import QtQuick
import Nimbral

// The trailer dialog as the dialog router shows it: a press outside completes it without a result; Escape
// and the close buttons close it through its view model once the player is torn down.
TrailerDialog {
    required property int dialogId
    required property DialogRouter router
    property string component
    property QtObject viewModel
    property var properties: ({})
    // Set by the host when the router closed the dialog itself.
    property bool dismissed: false

    model: viewModel as TrailerDialogViewModel
    onClosed: if (!dismissed) router.dismissedByUser(dialogId)
}
