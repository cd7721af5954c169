import QtQuick
import Nimbral

// The licences page as the dialog router shows it; it closes without a result.
LicensesPage {
    required property int dialogId
    required property DialogRouter router
    property string component
    property var properties: ({})
    // Set by the host when the router closed the dialog itself.
    property bool dismissed: false

    onClosed: if (!dismissed) router.dismissedByUser(dialogId)
}
