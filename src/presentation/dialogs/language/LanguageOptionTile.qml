import QtQuick
import Qt5Compat.GraphicalEffects
import Nimbral

// One language: its own name at the start, the check marker at the end. Its fill, border and glow follow
// the view model's look for selected, focused and hovered.
FocusScope {
    id: tile

    required property LanguagePickerViewModel picker
    required property int optionIndex
    required property var option

    readonly property int look: picker.tileLook(option.selected, activeFocus, picker.hoveredIndex === optionIndex)
    readonly property bool glowing: look === LanguagePickerViewModel.SelectedFocused
                                    || look === LanguagePickerViewModel.Focused

    objectName: "language_option_" + option.code
    implicitHeight: 56
    activeFocusOnTab: true
    onActiveFocusChanged: if (activeFocus) picker.optionFocused(optionIndex)
    Keys.onPressed: (event) => {
        if (!picker.activatesTile(event.key, event.modifiers))
            return
        event.accepted = true
        picker.choose(optionIndex)
    }

    Accessible.role: Accessible.Button
    Accessible.name: option.name
    Accessible.onPressAction: picker.choose(optionIndex)

    RectangularGlow {
        anchors.fill: face
        glowRadius: 8
        spread: 0.1
        cornerRadius: face.radius + glowRadius
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
        opacity: tile.glowing ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 110; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 12
        color: {
            switch (tile.look) {
            case LanguagePickerViewModel.SelectedFocused:
                return Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22)
            case LanguagePickerViewModel.Selected:
                return Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
            case LanguagePickerViewModel.Focused:
            case LanguagePickerViewModel.Hovered:
                return Theme.raised
            default:
                return Theme.surface
            }
        }
        border.width: tile.look === LanguagePickerViewModel.Hovered || tile.look === LanguagePickerViewModel.Plain ? 1 : 1.5
        border.color: {
            switch (tile.look) {
            case LanguagePickerViewModel.Selected:
                return Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.72)
            case LanguagePickerViewModel.SelectedFocused:
            case LanguagePickerViewModel.Focused:
                return Theme.accent
            case LanguagePickerViewModel.Hovered:
                return Theme.outline
            default:
                return Theme.hairline
            }
        }
        Behavior on color { ColorAnimation { duration: 110; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 110; easing.type: Easing.OutCubic } }
    }

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: marker.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        // The name runs in its own language's direction whatever the interface language is.
        text: (tile.option.rightToLeft ? "\u200F" : "\u200E") + tile.option.name
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        font.family: Theme.font(TextRole.BodyLarge, 1).family
        font.pixelSize: 16
        font.weight: tile.option.selected ? Font.DemiBold : Font.Medium
        color: Theme.primaryText
    }

    Rectangle {
        id: marker
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        radius: 12
        color: tile.option.selected ? Theme.accent : "transparent"
        border.width: tile.option.selected ? 0 : 1.5
        border.color: tile.look === LanguagePickerViewModel.Plain ? Theme.outline : Theme.secondaryText

        GlyphItem {
            objectName: tile.option.selected ? "language_option_check_" + tile.option.code : ""
            visible: tile.option.selected
            anchors.centerIn: parent
            width: 16
            height: 16
            glyph: GlyphItem.Check
            color: Theme.onAccent
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: tile.picker.optionHovered(tile.optionIndex, hovered)
    }
    TapHandler {
        onTapped: tile.picker.choose(tile.optionIndex)
    }
}
