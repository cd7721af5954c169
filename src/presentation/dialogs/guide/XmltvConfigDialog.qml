import QtQuick
import Nimbral

// The guide source form: the detected banner, the address field with its eye, Browse with its note, the
// error line, and Clear, Cancel and Save & Load Guide. While saving every control is off.
SourceDialogFrame {
    id: dialog

    required property XmltvConfigViewModel viewModel
    readonly property var texts: viewModel.texts
    readonly property bool saving: viewModel.saving

    objectName: "xmltv_config_dialog"
    maxWidth: 560
    icon: GlyphItem.Calendar
    title: texts.title
    subtitle: texts.subtitle
    closeTooltip: texts.closeTooltip
    closeKey: "xmltv_config_close_button"
    closeEnabled: !saving
    onCloseRequested: viewModel.close()
    onOpened: urlField.input.forceActiveFocus()

    Rectangle {
        objectName: "xmltv_config_detected_banner"
        visible: dialog.viewModel.detectedBanner.length > 0
        width: parent.width
        implicitHeight: bannerText.implicitHeight + 16
        radius: 8
        color: Theme.accentTinted

        GlyphItem {
            id: bannerIcon
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            glyph: GlyphItem.InfoMark
            color: Theme.accent
        }
        AppText {
            id: bannerText
            anchors.left: bannerIcon.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            value: L10n.isRtl ? "\u202A" + dialog.viewModel.detectedBanner + "\u202C" : dialog.viewModel.detectedBanner
            role: TextRole.BodySmall
            wrapMode: Text.Wrap
        }
    }

    FormField {
        id: urlField
        width: parent.width
        fieldKey: "xmltv_config_url_input"
        label: dialog.texts.urlLabel
        placeholder: dialog.texts.hint
        fieldEnabled: !dialog.saving
        masked: dialog.viewModel.obscured
        showEye: true
        eyeKey: "xmltv_config_visibility_button"
        eyeTooltip: dialog.viewModel.eyeTooltip
        text: dialog.viewModel.url
        onEdited: text => dialog.viewModel.setUrl(text)
        onEyeToggled: dialog.viewModel.toggleObscured()
    }

    Row {
        width: parent.width
        spacing: 12

        OutlinedButton {
            id: browseButton
            objectName: "xmltv_config_browse_button"
            enabled: !dialog.saving
            height: Math.max(implicitHeight, 38)
            text: dialog.texts.browse
            glyph: GlyphItem.FolderOpen
            onClicked: dialog.viewModel.browse()
        }
        AppText {
            anchors.verticalCenter: browseButton.verticalCenter
            width: parent.width - browseButton.width - 12
            value: L10n.isRtl ? "\u202A" + dialog.texts.note + "\u202C" : dialog.texts.note
            role: TextRole.BodySmall
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }

    AppText {
        objectName: "xmltv_config_error"
        visible: dialog.viewModel.error.length > 0
        width: parent.width
        value: dialog.viewModel.error
        role: TextRole.BodySmall
        color: Theme.error
        wrapMode: Text.Wrap
    }

    Item {
        width: parent.width
        implicitHeight: saveButton.height
        height: implicitHeight

        OutlinedButton {
            objectName: "xmltv_config_clear_button"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: dialog.viewModel.canClear
            enabled: !dialog.saving
            text: dialog.texts.clear
            glyph: GlyphItem.Delete
            contentItem: Row {
                spacing: 8
                GlyphItem {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    glyph: GlyphItem.Delete
                    color: Theme.warning
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    value: dialog.texts.clear
                    role: TextRole.LabelLarge
                    color: Theme.warning
                }
            }
            onClicked: dialog.viewModel.clear()
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            TextButton {
                objectName: "xmltv_config_cancel_button"
                anchors.verticalCenter: parent.verticalCenter
                enabled: !dialog.saving
                text: dialog.texts.cancel
                onClicked: dialog.viewModel.close()
            }
            BusyButton {
                id: saveButton
                objectName: "xmltv_config_save_button"
                enabled: !dialog.saving
                busy: dialog.saving
                width: Math.max(implicitWidth, 140)
                height: Math.max(implicitHeight, 40)
                text: dialog.saving ? dialog.texts.loading : dialog.texts.save
                glyph: GlyphItem.Check
                onClicked: dialog.viewModel.save()
            }
        }
    }
}
