import QtQuick
import Nimbral

// The M3U import form: an address with Load, a local file with Browse and Import, the optional guide and
// the remember row. Every text and decision comes from the view model.
SourceDialogFrame {
    id: dialog

    required property PlaylistImportViewModel viewModel
    readonly property var texts: viewModel.texts
    readonly property bool busy: viewModel.busy

    objectName: "playlist_import_dialog"
    maxWidth: 620
    icon: GlyphItem.Playlist
    title: texts.title
    subtitle: texts.subtitle
    closeTooltip: texts.closeTooltip
    closeKey: "m3u_close_button"
    onCloseRequested: viewModel.close()
    onOpened: nameField.input.forceActiveFocus()

    // Enter in the name field does nothing.
    FormField {
        id: nameField
        width: parent.width
        fieldKey: "m3u_playlist_name_field"
        label: dialog.texts.nameLabel
        placeholder: dialog.texts.nameHint
        leftToRight: false
        text: dialog.viewModel.playlistName
        error: dialog.viewModel.playlistNameError
        fieldEnabled: !dialog.busy
        onEdited: text => dialog.viewModel.setPlaylistName(text)
    }

    Rectangle { width: parent.width; height: 1; color: Theme.hairline }

    Column {
        width: parent.width
        spacing: 6

        Flow {
            width: parent.width
            spacing: 10

            AppText {
                value: dialog.texts.urlLabel
                role: TextRole.LabelLarge
            }
            Rectangle {
                objectName: "m3u_xtream_detected_badge"
                visible: dialog.viewModel.xtreamDetected
                width: badgeRow.implicitWidth + 14
                height: badgeRow.implicitHeight + 6
                radius: height / 2
                color: Theme.accentTinted
                border.width: 1
                border.color: Theme.accent
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 4
                    GlyphItem {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        glyph: GlyphItem.Sparkle
                        color: Theme.accent
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        value: dialog.texts.detectedBadge
                        role: TextRole.BadgeCompact
                        color: Theme.accent
                    }
                }
            }
        }
        AppText {
            width: parent.width
            value: dialog.texts.urlExplanation
            role: TextRole.BodySmall
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
        Item {
            width: parent.width
            implicitHeight: Math.max(urlField.implicitHeight, loadButton.implicitHeight)
            height: implicitHeight

            FormField {
                id: urlField
                anchors.left: parent.left
                anchors.right: loadButton.left
                anchors.rightMargin: 10
                fieldKey: "m3u_remote_url_field"
                placeholder: dialog.texts.urlHint
                text: dialog.viewModel.url
                error: dialog.viewModel.urlError
                fieldEnabled: !dialog.busy
                onEdited: text => dialog.viewModel.setUrl(text)
                onSubmitted: dialog.viewModel.submitRemoteUrl(true)
            }
            BusyButton {
                id: loadButton
                objectName: "m3u_load_url_button"
                anchors.right: parent.right
                y: 2
                text: dialog.viewModel.loadLabel
                glyph: GlyphItem.Download
                busy: dialog.viewModel.importingUrl
                enabled: !dialog.busy
                onClicked: dialog.viewModel.submitRemoteUrl(true)
            }
        }
    }

    Rectangle { width: parent.width; height: 1; color: Theme.hairline }

    Column {
        width: parent.width
        spacing: 6

        AppText {
            width: parent.width
            value: dialog.texts.fileLabel
            role: TextRole.LabelLarge
            wrapMode: Text.Wrap
        }
        Item {
            width: parent.width
            implicitHeight: Math.max(pathField.implicitHeight, importButton.implicitHeight)
            height: implicitHeight

            FormField {
                id: pathField
                anchors.left: parent.left
                anchors.right: browseButton.left
                anchors.rightMargin: 10
                fieldKey: "m3u_local_file_field"
                placeholder: dialog.texts.fileHint
                text: dialog.viewModel.filePath
                error: dialog.viewModel.filePathError
                fieldEnabled: !dialog.busy
                onEdited: text => dialog.viewModel.setFilePath(text)
                onSubmitted: dialog.viewModel.submitLocalFile()
            }
            OutlinedButton {
                id: browseButton
                objectName: "m3u_browse_button"
                anchors.right: importButton.left
                anchors.rightMargin: 8
                y: 2
                text: dialog.texts.browse
                glyph: GlyphItem.Folder
                glyphSize: 16
                enabled: !dialog.busy
                onClicked: dialog.viewModel.pickFile()
            }
            BusyButton {
                id: importButton
                objectName: "m3u_import_file_button"
                anchors.right: parent.right
                y: 2
                text: dialog.viewModel.importLabel
                busy: dialog.viewModel.importingFile
                enabled: !dialog.busy
                onClicked: dialog.viewModel.submitLocalFile()
            }
        }
    }

    Rectangle { width: parent.width; height: 1; color: Theme.hairline }

    Column {
        width: parent.width
        spacing: 6

        AppText {
            width: parent.width
            value: dialog.texts.xmltvLabel
            role: TextRole.LabelLarge
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            value: dialog.texts.xmltvSubtitle
            role: TextRole.BodySmall
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
        FormField {
            width: parent.width
            fieldKey: "m3u_xmltv_url_field"
            eyeKey: "m3u_xmltv_visibility_button"
            placeholder: dialog.texts.xmltvHint
            text: dialog.viewModel.xmltvUrl
            masked: dialog.viewModel.obscureXmltvUrl
            showEye: true
            eyeTooltip: dialog.viewModel.xmltvToggleTooltip
            fieldEnabled: !dialog.busy
            onEdited: text => dialog.viewModel.setXmltvUrl(text)
            onEyeToggled: dialog.viewModel.toggleObscureXmltvUrl()
        }
    }

    RememberRow {
        objectName: "m3u_remember_row"
        width: parent.width
        checkboxKey: "m3u_remember_checkbox"
        title: dialog.texts.rememberTitle
        subtitle: dialog.texts.rememberSubtitle
        checked: dialog.viewModel.rememberOnDevice
        enabled: !dialog.busy
        onClicked: dialog.viewModel.toggleRemember()
    }

    // The import's progress with its Cancel, its failure and the switch stay in view below the form.
    footerContent: [
        ImportProgressPanel {
            objectName: "m3u_progress_panel"
            visible: dialog.busy
            leadText: dialog.viewModel.xtreamDetected ? dialog.texts.detectedBadge : ""
            stepper: dialog.viewModel.stepper
            showCancel: true
            cancelLabel: dialog.texts.cancel
            cancelKey: "m3u_cancel_button"
            onCancelRequested: dialog.viewModel.close()
        },
        ImportErrorCard {
            id: errorCard
            objectName: "m3u_error_card"
            maximumHeight: dialog.footerRoomFor(errorCard)
            visible: dialog.viewModel.showErrorCard
            title: dialog.viewModel.errorTitle
            message: dialog.viewModel.errorMessage
            retryLabel: dialog.texts.retry
            retryKey: "m3u_retry_button"
            showExtra: dialog.viewModel.offerM3uFallback
            extraLabel: dialog.texts.fallback
            extraKey: "fallback_standard_m3u_button"
            onRetry: dialog.viewModel.retry()
            onExtra: dialog.viewModel.submitRemoteUrl(false)
        },
        Item {
            width: parent.width
            implicitHeight: switchButton.implicitHeight
            height: implicitHeight

            TextButton {
                id: switchButton
                objectName: "m3u_switch_to_xtream_button"
                anchors.right: parent.right
                width: Math.min(implicitWidth, parent.width)
                text: dialog.texts.switchToXtream
                enabled: !dialog.busy
                onClicked: dialog.viewModel.switchToXtream()
            }
        }
    ]
}
