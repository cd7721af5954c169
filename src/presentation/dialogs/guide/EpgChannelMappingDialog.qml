import QtQuick
import QtQuick.Templates as T
import Nimbral

// The guide channel mapping of one channel: the tvg-id box, the id field, the search and list of offered
// guide channels, and Reset, Cancel and Save Mapping, none of them ever disabled.
SourceDialogFrame {
    id: dialog

    required property EpgMappingViewModel viewModel
    readonly property var texts: viewModel.texts

    objectName: "epg_mapping_dialog"
    maxWidth: 600
    height: parent ? Math.min(implicitHeight, 640, parent.height - 32) : Math.min(implicitHeight, 640)
    icon: GlyphItem.Link
    title: texts.title
    subtitle: texts.subtitle
    closeTooltip: texts.closeTooltip
    closeKey: "epg_mapping_close_button"
    onCloseRequested: viewModel.close()
    onOpened: idField.input.forceActiveFocus()

    // The list is 220 high where the window has room; in a shorter one it gives up what the dialog lacks,
    // down to one row, so the buttons stay in view without scrolling.
    readonly property real listHeight: {
        const room = Math.min(640, parent ? parent.height - 32 : 640) - chromeHeight
        const others = infoBox.height + idField.height + searchField.height + buttonRow.height + 4 * bodySpacing
        return Math.max(50, Math.min(220, room - others))
    }

    Rectangle {
        id: infoBox
        width: parent.width
        implicitHeight: infoText.implicitHeight + 20
        radius: 8
        color: Theme.raised
        border.width: 1
        border.color: Theme.hairline

        GlyphItem {
            id: infoIcon
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            glyph: GlyphItem.InfoMark
            color: Theme.accent
        }
        AppText {
            id: infoText
            objectName: "epg_mapping_info"
            anchors.left: infoIcon.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            value: L10n.isRtl ? "\u202A" + dialog.viewModel.infoText + "\u202C" : dialog.viewModel.infoText
            role: TextRole.BodySmall
            wrapMode: Text.Wrap
        }
    }

    FormField {
        id: idField
        width: parent.width
        fieldKey: "epg_mapping_custom_id_input"
        label: dialog.texts.idLabel
        placeholder: dialog.texts.idHint
        text: dialog.viewModel.customId
        onEdited: text => dialog.viewModel.setCustomId(text)
    }

    SearchField {
        id: searchField
        visible: dialog.viewModel.hasOfferedChannels
        width: parent.width
        input.objectName: "epg_mapping_search_input"
        placeholder: dialog.texts.searchHint
        text: dialog.viewModel.searchText
        onTextChanged: dialog.viewModel.setSearchText(text)
    }

    Rectangle {
        visible: dialog.viewModel.hasOfferedChannels
        width: parent.width
        height: dialog.listHeight
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Theme.outline
        clip: true

        ListView {
            id: list
            objectName: "epg_mapping_list"
            anchors.fill: parent
            anchors.margins: 1
            model: dialog.viewModel.rows
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            T.ScrollBar.vertical: ThemeScrollBar {}
            delegate: GuideChannelRow {
                width: list.width
                onChosen: channelId => dialog.viewModel.chooseRow(channelId)
            }
        }
        AppText {
            objectName: "epg_mapping_no_match"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: dialog.viewModel.noMatchText.length > 0
            horizontalAlignment: Text.AlignHCenter
            value: L10n.isRtl ? "\u202A" + dialog.viewModel.noMatchText + "\u202C" : dialog.viewModel.noMatchText
            role: TextRole.BodyMedium
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }

    Item {
        id: buttonRow
        width: parent.width
        implicitHeight: saveButton.height
        height: implicitHeight

        OutlinedButton {
            id: resetButton
            objectName: "epg_mapping_reset_button"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: dialog.viewModel.canReset
            text: dialog.texts.reset
            contentItem: Row {
                spacing: 8
                GlyphItem {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    glyph: GlyphItem.History
                    color: Theme.warning
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    value: resetButton.text
                    role: TextRole.LabelLarge
                    color: Theme.warning
                }
            }
            onClicked: dialog.viewModel.reset()
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            TextButton {
                objectName: "epg_mapping_cancel_button"
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.texts.cancel
                onClicked: dialog.viewModel.close()
            }
            FilledButton {
                id: saveButton
                objectName: "epg_mapping_save_button"
                width: Math.max(implicitWidth, 140)
                height: Math.max(implicitHeight, 40)
                text: dialog.texts.save
                glyph: GlyphItem.Check
                onClicked: dialog.viewModel.save()
            }
        }
    }
}
