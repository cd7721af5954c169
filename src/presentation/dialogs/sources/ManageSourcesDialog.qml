import QtQuick
import Nimbral

// Every saved source with its badges, address and account, and the row of buttons to add sources, reload
// the cloud playlists and close.
SourceDialogFrame {
    id: dialog

    required property ManageSourcesViewModel viewModel
    readonly property var texts: viewModel.texts

    objectName: "manage_sources_dialog"
    maxWidth: 740
    // As high as it may be whatever the list holds: a card that shows its account when selected, or a row
    // that comes or goes, then moves neither the dialog nor its buttons.
    height: parent ? Math.min(640, parent.height - 32) : 640
    icon: GlyphItem.Server
    title: texts.title
    subtitle: texts.subtitle
    closeTooltip: texts.closeTooltip
    closeKey: "manage_sources_close_button"
    onCloseRequested: viewModel.close()

    Column {
        objectName: "manage_sources_list"
        visible: !dialog.viewModel.isEmpty
        width: parent.width
        spacing: 12

        Repeater {
            model: dialog.viewModel.rows
            SourceRowCard {
                width: parent.width
                viewModel: dialog.viewModel
            }
        }
    }

    Rectangle {
        objectName: "manage_sources_empty"
        visible: dialog.viewModel.isEmpty
        width: parent.width
        implicitHeight: emptyColumn.implicitHeight + 40
        radius: 12
        color: Theme.raised
        border.width: 1
        border.color: Theme.hairline

        Column {
            id: emptyColumn
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 10

            GlyphItem {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 36
                glyph: GlyphItem.Playlist
                color: Theme.muted
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: dialog.texts.empty
                role: TextRole.BodyMedium
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
        }
    }

    footerContent: [
        Item {
            width: parent.width
            implicitHeight: Math.max(buttons.implicitHeight, doneButton.implicitHeight)
            height: implicitHeight

            Flow {
                id: buttons
                anchors.left: parent.left
                anchors.right: doneButton.left
                anchors.rightMargin: 12
                spacing: 10

                OutlinedButton {
                    objectName: "manage_sources_add_xtream_button"
                    text: dialog.texts.addXtream
                    glyph: GlyphItem.Server
                    onClicked: dialog.viewModel.addXtreamAccount()
                }
                OutlinedButton {
                    objectName: "manage_sources_add_m3u_button"
                    text: dialog.texts.addM3u
                    glyph: GlyphItem.Playlist
                    onClicked: dialog.viewModel.addM3uPlaylist()
                }
                BusyButton {
                    objectName: "manage_sources_cloud_reload_button"
                    kind: ButtonKind.Outlined
                    busy: dialog.viewModel.cloudSyncing
                    text: dialog.viewModel.cloudLabel
                    glyph: GlyphItem.CloudSync
                    onClicked: dialog.viewModel.reloadCloud()
                }
            }
            FilledButton {
                id: doneButton
                objectName: "manage_sources_done_button"
                anchors.right: parent.right
                anchors.top: parent.top
                text: dialog.texts.done
                onClicked: dialog.viewModel.close()
            }
        }
    ]
}
