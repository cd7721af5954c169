import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The parental PIN dialog: the mode's title and description, its PIN fields, the error strip, Cancel and the
// submit button. The overlay is no child of the mirrored window content, so the dialog mirrors itself.
T.Popup {
    id: dialog

    required property ParentalPinViewModel viewModel
    readonly property var texts: viewModel.texts

    objectName: "parental_pin_dialog"
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 24
    width: parent ? Math.min(440, parent.width - 32) : 440
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    x: parent ? Math.round((parent.width - width) / 2) : 0
    // Centred when it opens or the window changes height. When the error line comes or goes it keeps its top
    // edge, moving up only as far as the window's bottom demands, so the buttons stay under the pointer.
    y: parent ? (keptTop >= 0 ? keptTop : centredTop()) : 0

    property real keptTop: -1

    function centredTop() {
        return parent ? Math.round((parent.height - height) / 2) : 0
    }
    function fitted(top) {
        return Math.max(16, Math.min(top, parent.height - height - 16))
    }
    onOpened: {
        keptTop = centredTop()
        const firstField = viewModel.showsCurrent ? currentField : newField
        firstField.input.forceActiveFocus()
    }
    onClosed: {
        keptTop = -1
        viewModel.dialogClosed()
    }
    onHeightChanged: if (keptTop >= 0) keptTop = fitted(keptTop)

    Connections {
        target: dialog.parent
        function onHeightChanged() {
            if (dialog.keptTop >= 0) dialog.keptTop = dialog.centredTop()
        }
    }

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }

    background: Item {
        DropShadow {
            anchors.fill: box
            source: box
            verticalOffset: 12
            radius: 28
            samples: 57
            color: Qt.rgba(0, 0, 0, 0.5)
        }
        Rectangle {
            id: box
            anchors.fill: parent
            radius: Theme.dialogRadius
            color: Theme.dialogBackground
            border.width: 1
            border.color: Theme.dialogBorder
        }
    }

    contentItem: FocusScope {
        focus: true
        implicitHeight: content.implicitHeight
        LayoutMirroring.enabled: L10n.isRtl
        LayoutMirroring.childrenInherit: true

        Column {
            id: content
            width: parent.width

            Item {
                width: parent.width
                height: Math.max(38, title.implicitHeight)

                Rectangle {
                    id: tile
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 38
                    height: 38
                    radius: 10
                    color: Theme.accentTinted
                    GlyphItem {
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        glyph: GlyphItem.ShieldFilled
                        color: Theme.accent
                    }
                }
                AppText {
                    id: title
                    anchors.left: tile.right
                    anchors.leftMargin: 12
                    anchors.right: closeButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    value: dialog.texts.title
                    role: TextRole.TitleMedium
                    wrapMode: Text.Wrap
                }
                IconButton {
                    id: closeButton
                    objectName: "parental_pin_close_button"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: GlyphItem.Cross
                    glyphSize: 18
                    padding: 4
                    onClicked: dialog.viewModel.cancel()

                    ThemeToolTip {
                        visible: closeButton.hovered
                        text: dialog.texts.closeTooltip
                    }
                }
            }
            Item { width: 1; height: 10 }
            AppText {
                objectName: "parental_pin_description"
                width: parent.width
                value: dialog.texts.description
                role: TextRole.BodySmall
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 18 }
            Column {
                width: parent.width
                spacing: 12

                PinField {
                    id: currentField
                    visible: dialog.viewModel.showsCurrent
                    width: parent.width
                    fieldKey: "parental_current_pin_input"
                    label: dialog.texts.currentLabel
                    text: dialog.viewModel.currentPin
                    obscured: dialog.viewModel.obscured
                    filter: text => dialog.viewModel.setField(ParentalPinViewModel.CurrentField, text)
                    onSubmitted: dialog.viewModel.submitFromField(ParentalPinViewModel.CurrentField)
                    onToggleObscured: dialog.viewModel.toggleObscured()
                }
                PinField {
                    id: newField
                    visible: dialog.viewModel.showsNew
                    width: parent.width
                    fieldKey: "parental_new_pin_input"
                    label: dialog.texts.newLabel
                    text: dialog.viewModel.newPin
                    obscured: dialog.viewModel.obscured
                    filter: text => dialog.viewModel.setField(ParentalPinViewModel.NewField, text)
                    onSubmitted: dialog.viewModel.submitFromField(ParentalPinViewModel.NewField)
                    onToggleObscured: dialog.viewModel.toggleObscured()
                }
                PinField {
                    id: confirmField
                    visible: dialog.viewModel.showsNew
                    width: parent.width
                    fieldKey: "parental_confirm_pin_input"
                    label: dialog.texts.confirmLabel
                    text: dialog.viewModel.confirmPin
                    obscured: dialog.viewModel.obscured
                    filter: text => dialog.viewModel.setField(ParentalPinViewModel.ConfirmField, text)
                    onSubmitted: dialog.viewModel.submitFromField(ParentalPinViewModel.ConfirmField)
                    onToggleObscured: dialog.viewModel.toggleObscured()
                }
            }
            Item {
                visible: dialog.viewModel.error.length > 0
                width: 1
                height: 12
            }
            Rectangle {
                objectName: "parental_pin_error_banner"
                visible: dialog.viewModel.error.length > 0
                width: parent.width
                height: errorRow.implicitHeight + 20
                radius: 8
                color: Qt.rgba(0.937, 0.267, 0.267, 0.1)
                border.width: 1
                border.color: "#EF4444"

                Row {
                    id: errorRow
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24
                    spacing: 8

                    GlyphItem {
                        id: errorIcon
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        glyph: GlyphItem.ErrorMark
                        color: "#EF4444"
                    }
                    AppText {
                        objectName: "parental_pin_error_text"
                        width: parent.width - errorIcon.width - 8
                        anchors.verticalCenter: parent.verticalCenter
                        value: dialog.viewModel.error
                        role: TextRole.LabelMedium
                        color: "#EF4444"
                        wrapMode: Text.Wrap
                    }
                }
            }
            Item { width: 1; height: 20 }
            Row {
                anchors.right: parent.right
                spacing: 10

                TextButton {
                    objectName: "parental_pin_cancel_button"
                    text: dialog.texts.cancel
                    onClicked: dialog.viewModel.cancel()
                }
                FilledButton {
                    objectName: "parental_pin_submit_button"
                    enabled: !dialog.viewModel.submitting
                    text: dialog.texts.submit
                    glyph: GlyphItem.LockOpen
                    onClicked: dialog.viewModel.submit()
                }
            }
        }
    }
}
