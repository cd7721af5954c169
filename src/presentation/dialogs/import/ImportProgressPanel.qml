import QtQuick
import Nimbral

// The progress of a running request: an optional lead line, the compact phase stepper, and an optional
// trailing Cancel.
Rectangle {
    id: panel

    // The view model's stepper values.
    property var stepper: ({ steps: [], detail: "" })
    property string leadText
    property string cancelLabel
    property string cancelKey
    property bool showCancel: false

    signal cancelRequested()

    width: parent ? parent.width : 400
    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: Theme.raised
    border.width: 1
    border.color: Theme.outline

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        Row {
            visible: panel.leadText.length > 0
            spacing: 6
            GlyphItem {
                width: 16
                height: 16
                glyph: GlyphItem.Sparkle
                color: Theme.accent
            }
            AppText {
                value: panel.leadText
                role: TextRole.LabelMedium
                color: Theme.accent
            }
        }
        Item {
            width: parent.width
            implicitHeight: Math.max(stepper.implicitHeight, cancelButton.visible ? cancelButton.implicitHeight : 0)

            ImportPhaseStepper {
                id: stepper
                anchors.left: parent.left
                anchors.right: cancelButton.visible ? cancelButton.left : parent.right
                anchors.rightMargin: cancelButton.visible ? 10 : 0
                anchors.verticalCenter: parent.verticalCenter
                values: panel.stepper
                compact: true
            }
            OutlinedButton {
                id: cancelButton
                objectName: panel.cancelKey
                visible: panel.showCancel
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: panel.cancelLabel
                onClicked: panel.cancelRequested()
            }
        }
    }
}
