import QtQuick
import Nimbral

// DialogHost's fallback for a route with no QML file of its own: the component's name and three result
// buttons, so such a route still opens, completes with a result and closes.
RoutedPopup {
    id: stub

    contentItem: Column {
        spacing: 16

        AppText {
            objectName: "stub_dialog_component"
            value: stub.component
            role: TextRole.TitleMedium
        }
        Row {
            spacing: 8

            FilledButton {
                objectName: "stub_result_true"
                text: "true"
                onClicked: stub.finish(true)
            }
            OutlinedButton {
                objectName: "stub_result_false"
                text: "false"
                onClicked: stub.finish(false)
            }
            TextButton {
                objectName: "stub_result_none"
                text: "none"
                onClicked: stub.finish(undefined)
            }
        }
    }
}
