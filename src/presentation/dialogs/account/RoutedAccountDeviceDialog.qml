import QtQuick
import Nimbral

// The account and device dialog as the dialog router shows it: a press outside or Escape completes it;
// the close button closes it through its view model.
AccountDeviceDialog {
    required property int dialogId
    required property DialogRouter router
    property string component
    property QtObject viewModel
    property var properties: ({})
    // Set by the host when the router closed the dialog itself.
    property bool dismissed: false

    model: viewModel
    onClosed: if (!dismissed) router.dismissedByUser(dialogId)
}
