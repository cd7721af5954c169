import QtQuick
import Nimbral

// The Xtream sign-in form. Every text and decision comes from the view model; Enter in any field submits.
SourceDialogFrame {
    id: dialog

    required property XtreamLoginViewModel viewModel
    readonly property var texts: viewModel.texts
    readonly property bool busy: viewModel.busy

    objectName: "xtream_login_dialog"
    maxWidth: 560
    icon: GlyphItem.Server
    title: texts.title
    subtitle: texts.subtitle
    closeTooltip: texts.closeTooltip
    closeKey: "xtream_close_button"
    onCloseRequested: viewModel.cancel()
    onOpened: nameField.input.forceActiveFocus()

    FormField {
        id: nameField
        width: parent.width
        fieldKey: "xtream_playlist_name_field"
        label: dialog.texts.nameLabel
        placeholder: dialog.texts.nameHint
        leftToRight: false
        text: dialog.viewModel.playlistName
        error: dialog.viewModel.playlistNameError
        fieldEnabled: !dialog.busy
        onEdited: text => dialog.viewModel.setPlaylistName(text)
        onSubmitted: dialog.viewModel.submit()
    }
    FormField {
        width: parent.width
        fieldKey: "xtream_server_url_field"
        label: dialog.texts.serverLabel
        placeholder: dialog.texts.serverHint
        text: dialog.viewModel.serverUrl
        error: dialog.viewModel.serverUrlError
        fieldEnabled: !dialog.busy
        onEdited: text => dialog.viewModel.setServerUrl(text)
        onSubmitted: dialog.viewModel.submit()
    }
    FormField {
        width: parent.width
        fieldKey: "xtream_username_field"
        label: dialog.texts.usernameLabel
        placeholder: dialog.texts.usernameHint
        text: dialog.viewModel.username
        error: dialog.viewModel.usernameError
        fieldEnabled: !dialog.busy
        onEdited: text => dialog.viewModel.setUsername(text)
        onSubmitted: dialog.viewModel.submit()
    }
    FormField {
        width: parent.width
        fieldKey: "xtream_password_field"
        eyeKey: "xtream_password_visibility_button"
        label: dialog.texts.passwordLabel
        placeholder: dialog.texts.passwordHint
        text: dialog.viewModel.password
        error: dialog.viewModel.passwordError
        masked: dialog.viewModel.obscurePassword
        showEye: true
        eyeTooltip: dialog.viewModel.passwordToggleTooltip
        fieldEnabled: !dialog.busy
        onEdited: text => dialog.viewModel.setPassword(text)
        onSubmitted: dialog.viewModel.submit()
        onEyeToggled: dialog.viewModel.toggleObscurePassword()
    }

    Column {
        width: parent.width
        spacing: 8

        AppText {
            width: parent.width
            value: dialog.texts.formatLabel
            role: TextRole.LabelLarge
            wrapMode: Text.Wrap
        }
        Row {
            width: parent.width
            spacing: 10

            FormatChoiceChip {
                objectName: "xtream_format_ts_chip"
                width: (parent.width - parent.spacing) / 2
                title: dialog.texts.tsTitle
                subtitle: dialog.texts.tsSubtitle
                selected: !dialog.viewModel.hlsSelected
                enabled: !dialog.busy
                onClicked: dialog.viewModel.selectFormat(false)
            }
            FormatChoiceChip {
                objectName: "xtream_format_hls_chip"
                width: (parent.width - parent.spacing) / 2
                title: dialog.texts.hlsTitle
                subtitle: dialog.texts.hlsSubtitle
                selected: dialog.viewModel.hlsSelected
                enabled: !dialog.busy
                onClicked: dialog.viewModel.selectFormat(true)
            }
        }
    }

    RememberRow {
        objectName: "xtream_remember_row"
        width: parent.width
        checkboxKey: "xtream_remember_checkbox"
        title: dialog.texts.rememberTitle
        subtitle: dialog.texts.rememberSubtitle
        checked: dialog.viewModel.rememberOnDevice
        enabled: !dialog.busy
        onClicked: dialog.viewModel.toggleRemember()
    }

    // The request's progress or failure, the notice and the buttons stay in view below the form.
    footerContent: [
        ImportProgressPanel {
            objectName: "xtream_progress_panel"
            visible: dialog.busy
            stepper: dialog.viewModel.stepper
        },
        ImportErrorCard {
            id: errorCard
            objectName: "xtream_error_card"
            maximumHeight: dialog.footerRoomFor(errorCard)
            visible: dialog.viewModel.showErrorCard
            title: dialog.viewModel.errorTitle
            message: dialog.viewModel.errorMessage
            retryLabel: dialog.texts.retry
            retryKey: "xtream_retry_button"
            onRetry: dialog.viewModel.submit()
        },
        Row {
            width: parent.width
            spacing: 8
            GlyphItem {
                width: 16
                height: 16
                glyph: GlyphItem.Shield
                color: Theme.success
            }
            AppText {
                width: parent.width - 24
                value: dialog.texts.notice
                role: TextRole.BodySmall
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
        },
        Item {
            width: parent.width
            implicitHeight: buttons.implicitHeight
            height: implicitHeight

            Row {
                id: buttons
                anchors.right: parent.right
                spacing: 10

                OutlinedButton {
                    objectName: "xtream_cancel_button"
                    text: dialog.viewModel.cancelLabel
                    onClicked: dialog.viewModel.cancel()
                }
                BusyButton {
                    objectName: "xtream_connect_button"
                    text: dialog.viewModel.connectLabel
                    glyph: GlyphItem.Login
                    busy: dialog.busy
                    enabled: !dialog.busy
                    onClicked: dialog.viewModel.submit()
                }
            }
        }
    ]
}
