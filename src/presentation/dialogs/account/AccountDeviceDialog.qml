import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The companion link: the device card (id, link state, cloud playlists, build, reload and the portal
// address) and the pairing card (a QR code of the pairing address with its 8-character code). English in
// every interface language. The header stays put; the two cards scroll together below it.
T.Popup {
    id: dialog

    required property AccountDeviceViewModel model

    objectName: "account_device_dialog"
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnEscape
    padding: 24
    width: parent ? Math.min(780, parent.width - 48) : 780
    height: parent ? Math.min(720, implicitHeight, parent.height - 48) : Math.min(720, implicitHeight)
    implicitHeight: header.height + divider.height + 16 + cards.implicitHeight + 2 * padding
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    onOpened: dialog.model.shown()
    onClosed: dialog.model.closed()

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.78) }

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

    component Metric: Column {
        property string label
        property string value
        property color valueColor: Theme.primaryText
        spacing: 2
        Text {
            textFormat: Text.PlainText
            text: parent.label
            font.pixelSize: 11
            color: Theme.secondaryText
        }
        Text {
            textFormat: Text.PlainText
            text: parent.value
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: parent.valueColor
        }
    }

    component Card: Rectangle {
        default property alias content: body.data
        width: parent ? parent.width : 0
        implicitHeight: body.implicitHeight + 36
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Theme.hairline
        Column {
            id: body
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 14
        }
    }

    component CopyButton: IconButton {
        id: copyButton
        property string tip
        glyph: GlyphItem.Copy
        glyphSize: 16
        padding: 5
        ThemeToolTip {
            visible: copyButton.hovered
            text: copyButton.tip
        }
    }

    component SelectableMono: TextEdit {
        readOnly: true
        selectByMouse: true
        font.family: "monospace"
        selectionColor: Theme.selectionColor
        wrapMode: TextEdit.WrapAnywhere
    }

    // Texts and layout stay left to right in every interface language.
    contentItem: Item {
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Item {
            id: header
            width: parent.width
            height: Math.max(iconTile.height, heading.implicitHeight, closeButton.implicitHeight) + 16

            Rectangle {
                id: iconTile
                width: 42
                height: 42
                radius: 12
                color: Theme.accentTinted
                GlyphItem {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    glyph: GlyphItem.Devices
                    color: Theme.accent
                }
            }
            Column {
                id: heading
                anchors.left: iconTile.right
                anchors.leftMargin: 14
                anchors.right: closeButton.left
                anchors.rightMargin: 8
                spacing: 4

                Flow {
                    width: parent.width
                    spacing: 10
                    Text {
                        textFormat: Text.PlainText
                        text: "Account & Device Settings"
                        font.pixelSize: 18
                        font.bold: true
                        color: Theme.primaryText
                    }
                    BuildBadge {}
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: "Link this computer via QR or 8-character code to manage encrypted cloud playlists, which are synchronised to this device."
                    font.pixelSize: 13
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                }
            }
            IconButton {
                id: closeButton
                objectName: "account_device_close_button"
                anchors.right: parent.right
                glyph: GlyphItem.Cross
                glyphSize: 20
                padding: 6
                onClicked: dialog.model.dismiss()
                ThemeToolTip {
                    visible: closeButton.hovered
                    text: "Close"
                }
            }
        }
        Rectangle {
            id: divider
            anchors.top: header.bottom
            width: parent.width
            height: 1
            color: Theme.hairline
        }

        Flickable {
            id: scroller
            objectName: "account_device_scroll_view"
            anchors.top: divider.bottom
            anchors.topMargin: 16
            anchors.bottom: parent.bottom
            width: parent.width
            contentWidth: width
            contentHeight: cards.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: ThemeScrollBar {}

            Column {
                id: cards
                width: scroller.width
                spacing: 16

                Card {
                    Row {
                        spacing: 6
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Device ID: "
                            font.pixelSize: 13
                            color: Theme.primaryText
                        }
                        SelectableMono {
                            objectName: "account_device_id"
                            anchors.verticalCenter: parent.verticalCenter
                            text: dialog.model.deviceId
                            font.pixelSize: 13
                            color: Theme.accent
                            wrapMode: TextEdit.NoWrap
                        }
                        CopyButton {
                            objectName: "account_device_copy_id_button"
                            anchors.verticalCenter: parent.verticalCenter
                            tip: "Copy Device ID"
                            onClicked: dialog.model.copyDeviceId()
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 24
                        Metric {
                            label: "Account Pairing Status"
                            value: dialog.model.pairingStatus
                            valueColor: dialog.model.isLinked ? Theme.success : Theme.warning
                        }
                        Metric {
                            label: "Cloud Playlists Synced"
                            value: dialog.model.syncedPlaylists
                        }
                        Metric {
                            label: "Running Build"
                            value: dialog.model.runningBuild
                            valueColor: Theme.accent
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 10
                        BusyButton {
                            objectName: "dialog_reload_companion_button"
                            text: dialog.model.reloadLabel
                            busy: dialog.model.isSyncing
                            glyph: GlyphItem.CloudSync
                            onClicked: dialog.model.reload()
                        }
                        ThemeButton {
                            objectName: "account_device_portal_toggle"
                            text: dialog.model.portalToggleLabel
                            glyph: GlyphItem.Server
                            onClicked: dialog.model.togglePortalEditor()
                        }
                    }
                    Row {
                        visible: dialog.model.portalEditorOpen
                        width: parent.width
                        spacing: 10
                        FormField {
                            id: portalField
                            width: parent.width - saveButton.width - parent.spacing
                            label: "Companion Portal URL (Canonical Domain or Transition HTTPS URL)"
                            fieldKey: "account_device_portal_field"
                            placeholder: "https://portal.example.com"
                            text: dialog.model.portalUrl
                            onEdited: (text) => { dialog.model.portalUrl = text }
                            Component.onCompleted: input.font.family = "monospace"
                        }
                        ThemeButton {
                            id: saveButton
                            objectName: "account_device_save_button"
                            anchors.bottom: portalField.bottom
                            kind: ButtonKind.Filled
                            text: "Save & Connect"
                            onClicked: dialog.model.saveAndConnect()
                        }
                    }
                    Text {
                        objectName: "account_device_sync_message"
                        textFormat: Text.PlainText
                        visible: text.length > 0
                        width: parent.width
                        text: dialog.model.syncMessage
                        font.pixelSize: 13
                        color: Theme.success
                        wrapMode: Text.Wrap
                        maximumLineCount: 6
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "account_device_sync_error"
                        textFormat: Text.PlainText
                        visible: text.length > 0
                        width: parent.width
                        text: dialog.model.syncError
                        font.pixelSize: 13
                        color: Theme.warning
                        wrapMode: Text.Wrap
                        maximumLineCount: 6
                        elide: Text.ElideRight
                    }
                }

                Card {
                    Flow {
                        width: parent.width
                        spacing: 12
                        Text {
                            textFormat: Text.PlainText
                            height: intentChip.height
                            verticalAlignment: Text.AlignVCenter
                            text: "QR Device Pairing & Portal Actions"
                            font.pixelSize: 15
                            font.bold: true
                            color: Theme.primaryText
                        }
                        ThemeButton {
                            id: intentChip
                            objectName: "account_device_intent_chip"
                            kind: dialog.model.intentSelected ? ButtonKind.Filled : ButtonKind.Outlined
                            text: "Manage Playlists"
                            onClicked: dialog.model.chooseIntent()
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: "Generate a short-lived, single-use QR code to link this computer and add or edit encrypted Xtream/M3U playlists from your phone or browser."
                        font.pixelSize: 13
                        color: Theme.secondaryText
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "account_device_pairing_error"
                        textFormat: Text.PlainText
                        visible: text.length > 0
                        width: parent.width
                        text: dialog.model.pairingError
                        font.pixelSize: 13
                        color: Theme.error
                        wrapMode: Text.Wrap
                        maximumLineCount: 6
                        elide: Text.ElideRight
                    }
                    BusyButton {
                        objectName: "account_device_generate_button"
                        visible: dialog.model.showsGenerateButton
                        enabled: !dialog.model.generateBusy
                        busy: dialog.model.generateBusy
                        glyph: GlyphItem.QrCode
                        text: "Generate QR Code for Manage Playlists"
                        onClicked: dialog.model.requestSession()
                    }
                    Row {
                        objectName: "account_device_pairing_block"
                        visible: !dialog.model.showsGenerateButton
                        width: parent.width
                        spacing: 20
                        Rectangle {
                            width: 176
                            height: 176
                            color: "white"
                            radius: 8
                            QrMatrixItem {
                                objectName: "account_device_qr"
                                anchors.fill: parent
                                data: dialog.model.qrTargetUrl
                            }
                        }
                        Column {
                            width: parent.width - 176 - parent.spacing
                            spacing: 10
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                text: "Matching Confirmation & Manual Code (Single-Use \u2022 10 Min TTL)"
                                font.pixelSize: 12
                                color: Theme.secondaryText
                                wrapMode: Text.Wrap
                            }
                            Row {
                                spacing: 8
                                Rectangle {
                                    width: code.implicitWidth + 28
                                    height: code.implicitHeight + 14
                                    radius: 8
                                    color: Theme.raised
                                    border.width: 1
                                    border.color: Theme.outline
                                    SelectableMono {
                                        id: code
                                        objectName: "account_device_code"
                                        anchors.centerIn: parent
                                        text: dialog.model.confirmationCode
                                        font.pixelSize: 22
                                        font.weight: Font.ExtraBold
                                        font.letterSpacing: 2
                                        color: Theme.primaryText
                                        wrapMode: TextEdit.NoWrap
                                    }
                                }
                                CopyButton {
                                    objectName: "account_device_copy_code_button"
                                    anchors.verticalCenter: parent.verticalCenter
                                    tip: "Copy 8-char code"
                                    onClicked: dialog.model.copyPairingCode()
                                }
                            }
                            SelectableMono {
                                objectName: "account_device_pairing_url"
                                width: parent.width
                                text: dialog.model.qrTargetUrl
                                font.pixelSize: 11
                                color: Theme.secondaryText
                            }
                            Flow {
                                width: parent.width
                                spacing: 10
                                ThemeButton {
                                    objectName: "account_device_open_link_button"
                                    text: "Open Pairing Link in Browser"
                                    glyph: GlyphItem.Link
                                    onClicked: dialog.model.openPairingLink()
                                }
                                ThemeButton {
                                    objectName: "account_device_new_code_button"
                                    text: "New Code"
                                    glyph: GlyphItem.Renew
                                    enabled: dialog.model.newCodeEnabled
                                    onClicked: dialog.model.requestSession()
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "account_device_status"
                        textFormat: Text.PlainText
                        visible: text.length > 0
                        width: parent.width
                        text: dialog.model.statusMessage
                        font.pixelSize: 12
                        color: Theme.accent
                    }
                }
            }
        }
    }
}
