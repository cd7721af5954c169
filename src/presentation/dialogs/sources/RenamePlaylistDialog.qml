import QtQuick
import Nimbral

// The rename form: the name field, Cancel and Save Name; Enter saves.
SourceDialogFrame {
    id: dialog

    required property RenameViewModel viewModel
    readonly property var texts: viewModel.texts

    objectName: "rename_playlist_dialog"
    maxWidth: 480
    icon: GlyphItem.Edit
    title: texts.title
    subtitle: texts.subtitle
    closeTooltip: texts.closeTooltip
    closeKey: "rename_playlist_close_button"
    onCloseRequested: viewModel.close()
    onOpened: nameField.input.forceActiveFocus()

    FormField {
        id: nameField
        width: parent.width
        fieldKey: "rename_playlist_text_field"
        label: dialog.texts.nameLabel
        placeholder: dialog.texts.nameHint
        leftToRight: false
        fieldEnabled: !dialog.viewModel.saving
        text: dialog.viewModel.name
        error: dialog.viewModel.error
        onEdited: text => dialog.viewModel.setName(text)
        onSubmitted: dialog.viewModel.submit()
    }

    Row {
        anchors.right: parent.right
        spacing: 10

        TextButton {
            objectName: "rename_playlist_cancel_button"
            enabled: !dialog.viewModel.saving
            text: dialog.texts.cancel
            onClicked: dialog.viewModel.cancel()
        }
        BusyButton {
            objectName: "rename_playlist_save_button"
            enabled: !dialog.viewModel.saving
            busy: dialog.viewModel.saving
            text: dialog.viewModel.saving ? dialog.texts.saving : dialog.texts.save
            glyph: GlyphItem.Check
            onClicked: dialog.viewModel.submit()
        }
    }
}
