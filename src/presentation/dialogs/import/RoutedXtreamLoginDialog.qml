import QtQuick
import Nimbral

// The sign-in dialog as the dialog router shows it: a press outside or Escape completes it without a
// result and leaves a running request alone; Connect and Cancel close it through its view model.
XtreamLoginDialog {
    required property int dialogId
    required property DialogRouter router
    property string component
    property var properties: ({})
    // Set by the host when the router closed the dialog itself.
    property bool dismissed: false

    onClosed: if (!dismissed) router.dismissedByUser(dialogId)
}
