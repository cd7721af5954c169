import QtQuick
import Nimbral

// The track selector as the dialog router shows it: a press outside or Escape completes it without a
// result; a choice or the close button closes it through its view model.
TrackSelectorDialog {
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
