import QtQuick
import QtQuick.Templates as T
import Nimbral

// The question before a source is removed: Cancel answers false, Remove Source true; Escape and a press
// outside give no answer.
RoutedPopup {
    id: dialog

    readonly property RemoveSourceConfirmation question: viewModel

    width: parent ? Math.min(460, parent.width - 32) : 460
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }

    contentItem: Column {
        spacing: 16
        LayoutMirroring.enabled: L10n.isRtl
        LayoutMirroring.childrenInherit: true

        AppText {
            width: parent.width
            value: dialog.question.title
            role: TextRole.SectionHeading
            wrapMode: Text.Wrap
        }
        AppText {
            objectName: "remove_source_message"
            width: parent.width
            value: dialog.question.message
            role: TextRole.BodyMedium
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: 10

            TextButton {
                objectName: "remove_source_cancel_button"
                text: dialog.question.cancelLabel
                onClicked: dialog.question.cancel()
            }
            FilledButton {
                id: removeButton
                objectName: "remove_source_confirm_button"
                text: dialog.question.removeLabel
                glyph: GlyphItem.Delete
                background: Rectangle {
                    radius: removeButton.metrics.radius
                    color: removeButton.hovered ? Qt.darker("#EF4444", 1.1) : "#EF4444"
                }
                contentItem: Row {
                    spacing: 8
                    GlyphItem {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        glyph: GlyphItem.Delete
                        color: "white"
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        value: removeButton.text
                        role: removeButton.metrics.labelRole
                        color: "white"
                    }
                }
                onClicked: dialog.question.confirm()
            }
        }
    }
}
