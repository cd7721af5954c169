import QtQuick
import Nimbral

// One saved source: icon, name with its badges, address line, Active or Select, the four row actions and,
// on the active row with account information, the provider account block.
Rectangle {
    id: card

    required property ManageSourcesViewModel viewModel
    required property string sourceId
    required property string name
    required property bool isXtream
    required property bool isActive
    required property var badges
    required property string originLine
    required property bool isRefreshing
    required property bool hasAccount
    required property string accountStatus
    required property string accountExpiration
    required property string accountConnections
    readonly property var texts: viewModel.texts

    function toneColor(tone) {
        switch (tone) {
        case "success": return Theme.success
        case "muted": return Theme.muted
        case "warning": return Theme.warning
        default: return Theme.accent
        }
    }

    objectName: "source_row_" + sourceId
    implicitHeight: content.implicitHeight + 28
    radius: 12
    color: isActive ? Theme.accentTinted : Theme.raised
    border.width: 1
    border.color: isActive ? Theme.accent : Theme.hairline

    Column {
        id: content
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10

        Item {
            width: parent.width
            implicitHeight: Math.max(kindIcon.height, details.implicitHeight, actions.implicitHeight)
            height: implicitHeight

            // Everything hangs from the top of the row, beside the actions, so a row that becomes active, gains a
            // badge or shows its account keeps its name and buttons where they were.
            GlyphItem {
                id: kindIcon
                anchors.left: parent.left
                y: (actions.height - height) / 2
                width: 26
                height: 26
                glyph: card.isXtream ? GlyphItem.Server : GlyphItem.Playlist
                color: card.isActive ? Theme.accent : Theme.secondaryText
            }
            Column {
                id: details
                anchors.left: kindIcon.right
                anchors.leftMargin: 12
                anchors.right: actions.left
                anchors.rightMargin: 12
                anchors.top: parent.top
                spacing: 6

                Flow {
                    width: parent.width
                    spacing: 6

                    AppText {
                        objectName: "source_row_name_" + card.sourceId
                        value: card.name
                        ownDirection: true
                        role: TextRole.TitleSmall
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, parent.width)
                    }
                    Repeater {
                        model: card.badges
                        MiniBadge {
                            required property var modelData
                            value: modelData.text
                            tint: card.toneColor(modelData.tone)
                        }
                    }
                }
                AppText {
                    width: parent.width
                    value: card.originLine
                    role: TextRole.BodySmall
                    color: Theme.secondaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            // As high as Select, whether Select or the Active badge shows.
            Row {
                id: actions
                anchors.right: parent.right
                anchors.top: parent.top
                height: selectButton.implicitHeight
                spacing: 2

                MiniBadge {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.isActive
                    value: card.texts.active
                    tint: Theme.accent
                }
                OutlinedButton {
                    id: selectButton
                    objectName: "select_source_" + card.sourceId
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !card.isActive
                    text: card.texts.select
                    onClicked: card.viewModel.select(card.sourceId)
                }
                Item { width: 6; height: 1 }
                TintedIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "rename_source_" + card.sourceId
                    glyph: GlyphItem.Edit
                    tooltip: card.texts.renameTooltip
                    onClicked: card.viewModel.rename(card.sourceId)
                }
                TintedIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "refresh_source_" + card.sourceId
                    enabled: !card.isRefreshing
                    busy: card.isRefreshing
                    glyph: GlyphItem.Renew
                    tooltip: card.isRefreshing ? card.texts.refreshingTooltip : card.texts.refreshTooltip
                    onClicked: card.viewModel.refresh(card.sourceId)
                }
                TintedIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "edit_source_" + card.sourceId
                    glyph: GlyphItem.Tune
                    tooltip: card.texts.editTooltip
                    onClicked: card.viewModel.edit(card.sourceId)
                }
                TintedIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "remove_source_" + card.sourceId
                    glyph: GlyphItem.Delete
                    tint: Theme.error
                    tooltip: card.texts.removeTooltip
                    onClicked: card.viewModel.remove(card.sourceId)
                }
            }
        }

        Rectangle {
            visible: card.hasAccount
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        Column {
            objectName: "source_account_" + card.sourceId
            visible: card.hasAccount
            width: parent.width
            spacing: 6

            AppText {
                width: parent.width
                value: card.texts.accountHeader
                role: TextRole.LabelMedium
                color: Theme.secondaryText
                wrapMode: Text.Wrap
            }
            Flow {
                width: parent.width
                spacing: 18

                AppText {
                    value: card.accountStatus
                    role: TextRole.BodySmall
                }
                AppText {
                    value: card.accountExpiration
                    role: TextRole.BodySmall
                }
                AppText {
                    visible: card.accountConnections.length > 0
                    value: card.accountConnections
                    role: TextRole.BodySmall
                }
            }
        }
    }
}
