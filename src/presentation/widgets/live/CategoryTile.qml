import QtQuick
import Nimbral

// One category: glyph, name, parental marks and item count. A click outside the lock toggle chooses it.
Item {
    id: tile

    required property int index
    required property string categoryId
    required property string displayName
    required property string toolTip
    required property string countText
    required property bool isSelected
    required property int glyph
    required property color glyphColor
    required property bool lockBadgeShown
    required property int lockBadgeGlyph
    required property color lockBadgeColor
    required property bool lockToggleShown
    required property int lockToggleGlyph
    required property color lockToggleColor

    property CategorySidebarViewModel viewModel
    property bool animateLook: true

    ListView.onPooled: animateLook = false
    ListView.onReused: Qt.callLater(() => tile.animateLook = true)

    ThemeButton {
        id: tileButton
        objectName: "category_tile_" + tile.categoryId
        anchors.fill: parent
        anchors.topMargin: 1.5
        anchors.bottomMargin: 1.5
        kind: ButtonKind.Icon
        onClicked: tile.viewModel.selectRow(tile.index)

        contentItem: Item {}
        background: Rectangle {
            radius: 6
            color: tile.isSelected ? Theme.accentTinted : (tileButton.hovered ? Theme.hover : "transparent")
            border.width: 1
            border.color: tile.isSelected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.5)
                                          : "transparent"

            Behavior on color {
                enabled: tile.animateLook
                ColorAnimation { duration: Theme.duration(200, tile.Display.reduceMotion) }
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                visible: tileButton.visualFocus
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.20)
            }
        }

        ThemeToolTip {
            visible: tileButton.hovered
            delay: 350
            text: tile.toolTip
        }
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8

        GlyphItem {
            objectName: "category_glyph_" + tile.categoryId
            anchors.verticalCenter: parent.verticalCenter
            width: 17
            height: 17
            glyph: tile.glyph
            color: tile.glyphColor
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            // Not from x: a mirrored row places its children from its width, which would loop.
            width: parent.width - 17 - parent.spacing - (badge.visible ? badge.width + parent.spacing : 0)
                   - (toggle.visible ? toggle.width + parent.spacing : 0) - count.width - parent.spacing
            value: tile.displayName
            ownDirection: true
            role: TextRole.TooltipLabel
            font: Theme.fontAt(14, tile.isSelected ? 600 : 400, Display.textScale)
            color: tile.isSelected ? Theme.primaryText : Theme.secondaryText
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        GlyphItem {
            id: badge
            objectName: "category_lock_badge_" + tile.categoryId
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.lockBadgeShown
            width: 13
            height: 13
            glyph: tile.lockBadgeGlyph
            color: tile.lockBadgeColor
        }
        RowIconButton {
            id: toggle
            objectName: "category_lock_toggle_" + tile.categoryId
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.lockToggleShown
            implicitWidth: 22
            implicitHeight: 22
            glyph: tile.lockToggleGlyph
            glyphSize: 13.5
            glyphColor: tile.lockToggleColor
            onClicked: tile.viewModel.toggleLockRow(tile.index)
        }
        AppText {
            id: count
            anchors.verticalCenter: parent.verticalCenter
            value: tile.countText
            role: TextRole.TooltipLabel
            font: Theme.fontAt(12.5, tile.isSelected ? 600 : 500, Display.textScale)
            color: tile.isSelected ? Theme.accent : Theme.muted
        }
    }
}
