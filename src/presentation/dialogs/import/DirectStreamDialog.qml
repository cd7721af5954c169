import QtQuick
import Nimbral

// The direct stream form: the address and an optional title; Enter in either field or Play Stream submits.
SourceDialogFrame {
    id: dialog

    required property DirectStreamViewModel viewModel
    readonly property var texts: viewModel.texts

    objectName: "direct_stream_dialog"
    maxWidth: 560
    icon: GlyphItem.Bolt
    title: texts.title
    subtitle: texts.subtitle
    closeTooltip: texts.closeTooltip
    closeKey: "direct_stream_close_button"
    onCloseRequested: viewModel.close()
    onOpened: urlField.input.forceActiveFocus()

    FormField {
        id: urlField
        width: parent.width
        fieldKey: "direct_stream_url_field"
        label: dialog.texts.urlLabel
        placeholder: dialog.texts.urlHint
        text: dialog.viewModel.url
        error: dialog.viewModel.urlError
        onEdited: text => dialog.viewModel.setUrl(text)
        onSubmitted: dialog.viewModel.submit()
    }

    Item {
        width: parent.width
        implicitHeight: Math.max(titleField.implicitHeight, playButton.implicitHeight)
        height: implicitHeight

        FormField {
            id: titleField
            anchors.left: parent.left
            anchors.right: playButton.left
            anchors.rightMargin: 10
            fieldKey: "direct_stream_title_field"
            label: dialog.texts.titleLabel
            placeholder: dialog.texts.titleHint
            leftToRight: false
            text: dialog.viewModel.title
            onEdited: text => dialog.viewModel.setTitle(text)
            onSubmitted: dialog.viewModel.submit()
        }
        FilledButton {
            id: playButton
            objectName: "direct_stream_play_button"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 2
            text: dialog.texts.play
            glyph: GlyphItem.Play
            glyphSize: 16
            onClicked: dialog.viewModel.submit()
        }
    }
}
