import QtQuick
import QtQuick.Dialogs
import Nimbral

// The platform's file-open dialog as the router shows it: a chosen file completes it with the file's
// address, a dismissal without a result.
FileDialog {
    required property int dialogId
    required property DialogRouter router
    property string component
    property QtObject viewModel
    property var properties: ({})
    // Set by the host when the router closed the dialog itself.
    property bool dismissed: false

    fileMode: FileDialog.OpenFile
    title: properties.title || ""
    nameFilters: properties.nameFilters || []
    onAccepted: if (!dismissed) router.complete(dialogId, selectedFile.toString())
    onRejected: if (!dismissed) router.dismissedByUser(dialogId)
}
