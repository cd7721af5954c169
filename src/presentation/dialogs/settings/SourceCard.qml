import QtQuick
import Nimbral

// One saved source: its kind tile, name and badges, origin and counts, and its actions, which a spinner
// replaces while the card is busy.
Rectangle {
    id: card

    required property string sourceId
    required property string name
    required property string kindLabel
    required property int kindGlyph
    required property string origin
    required property string countsLine
    required property bool isActive
    required property bool isBusy
    required property bool sessionOnly
    property var texts: ({})

    signal use(string id)
    signal rename(string id)
    signal refresh(string id)
    signal edit(string id)
    signal remove(string id)

    objectName: "settings_source_card_" + sourceId
    implicitHeight: Math.max(tile.height, details.implicitHeight, actions.implicitHeight) + 28
    radius: 12
    color: isActive ? Theme.accentTinted : Theme.raised
    border.width: 1
    border.color: isActive ? Theme.accent : Theme.hairline

    Rectangle {
        id: tile
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 38
        height: 38
        radius: 10
        color: Theme.surface
        GlyphItem {
            anchors.centerIn: parent
            width: 22
            height: 22
            glyph: card.kindGlyph
            color: card.isActive ? Theme.accent : Theme.secondaryText
        }
    }
    Column {
        id: details
        anchors.left: tile.right
        anchors.leftMargin: 12
        anchors.right: actions.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Flow {
            width: parent.width
            spacing: 8

            // A name from a companion playlist may run to hundreds of letters: one line, cut.
            AppText {
                objectName: "settings_source_name_" + card.sourceId
                width: Math.min(implicitWidth, parent.width)
                value: card.name
                ownDirection: true
                role: TextRole.TitleSmall
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            SettingsPill {
                label: card.kindLabel
            }
            SettingsPill {
                visible: card.isActive
                label: card.texts.active || ""
                tint: "#10B981"
            }
            SettingsPill {
                visible: card.sessionOnly
                label: card.texts.sessionOnly || ""
                tint: "#F59E0B"
            }
        }
        // The origin and the counts are English and read left to right in every language.
        AppText {
            width: parent.width
            LayoutMirroring.enabled: false
            horizontalAlignment: L10n.isRtl ? Text.AlignRight : Text.AlignLeft
            value: card.origin
            role: TextRole.BodySmall
            elide: Text.ElideRight
        }
        AppText {
            objectName: "settings_source_counts_" + card.sourceId
            visible: card.countsLine.length > 0
            width: parent.width
            LayoutMirroring.enabled: false
            horizontalAlignment: L10n.isRtl ? Text.AlignRight : Text.AlignLeft
            value: card.countsLine
            role: TextRole.LabelSmall
            color: Theme.muted
        }
    }
    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        SearchProgressRing {
            visible: card.isBusy
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
        }
        Item {
            visible: card.isBusy
            width: 8
            height: 1
        }
        TextButton {
            objectName: "settings_use_source_" + card.sourceId
            visible: !card.isBusy && !card.isActive
            anchors.verticalCenter: parent.verticalCenter
            text: card.texts.use || ""
            onClicked: card.use(card.sourceId)
        }
        Repeater {
            model: [
                { key: "settings_rename_source_", glyph: GlyphItem.Edit, tip: "renameTooltip", act: "rename" },
                { key: "settings_refresh_source_", glyph: GlyphItem.Renew, tip: "refreshTooltip", act: "refresh" },
                { key: "settings_edit_source_", glyph: GlyphItem.Login, tip: "editTooltip", act: "edit" }
            ]
            IconButton {
                id: action
                required property var modelData
                objectName: modelData.key + card.sourceId
                visible: !card.isBusy
                glyph: modelData.glyph
                glyphSize: 20
                padding: 6
                onClicked: card[modelData.act](card.sourceId)

                ThemeToolTip {
                    visible: action.hovered
                    text: card.texts[action.modelData.tip] || ""
                }
            }
        }
        IconButton {
            id: removeButton
            objectName: "settings_remove_source_" + card.sourceId
            visible: !card.isBusy
            padding: 6
            onClicked: card.remove(card.sourceId)
            contentItem: Item {
                implicitWidth: 20
                implicitHeight: 20
                GlyphItem {
                    anchors.fill: parent
                    glyph: GlyphItem.Delete
                    color: "#EF4444"
                }
            }

            ThemeToolTip {
                visible: removeButton.hovered
                text: card.texts.removeTooltip || ""
            }
        }
    }
}
