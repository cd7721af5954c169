import QtQuick
import QtQuick.Dialogs
import Nimbral

// The platform's file-save dialog as the router shows it, pre-filled with the suggested name in its
// folder: a chosen path completes it with the file's address, a dismissal without a result.
FileDialog {
    id: fileDialog

    required property int dialogId
    required property DialogRouter router
    property string component
    property QtObject viewModel
    property var properties: ({})
    // Set by the host when the router closed the dialog itself.
    property bool dismissed: false

    fileMode: FileDialog.SaveFile
    title: properties.title || ""
    nameFilters: properties.nameFilters || []
    defaultSuffix: properties.defaultSuffix || ""
    acceptLabel: properties.acceptLabel || ""
    Component.onCompleted: {
        if (properties.suggestedName)
            selectedFile = currentFolder + "/" + encodeURIComponent(properties.suggestedName)
    }
    onAccepted: if (!dismissed) router.complete(dialogId, selectedFile.toString())
    onRejected: if (!dismissed) router.dismissedByUser(dialogId)
}
