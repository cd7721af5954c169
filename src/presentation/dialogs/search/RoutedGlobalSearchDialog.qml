import QtQuick
import Nimbral

// The global search as the dialog router shows it: whichever way it closes (Escape, the barrier, an
// activated result), the router completes it without a result.
GlobalSearchDialog {
    required property int dialogId
    required property DialogRouter router
    property string component
    property var properties: ({})
    // Set by the host when the router closed the dialog itself.
    property bool dismissed: false

    onClosed: if (!dismissed) router.dismissedByUser(dialogId)
}
