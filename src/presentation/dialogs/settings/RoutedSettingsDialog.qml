import QtQuick
import Nimbral

// The settings window as the dialog router shows it; it closes without a result.
SettingsDialog {
    required property int dialogId
    required property DialogRouter router
    property string component
    property var properties: ({})
    // Set by the host when the router closed the dialog itself.
    property bool dismissed: false

    barrierOpacity: properties.barrierOpacity !== undefined ? properties.barrierOpacity : 0.6

    onClosed: if (!dismissed) router.dismissedByUser(dialogId)
}
