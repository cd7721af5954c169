import QtQuick
import Nimbral

// The language picker as the dialog router shows it: a press outside completes it without a result; a
// choice, Escape or the close button close it through its view model.
LanguagePickerDialog {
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
