import QtQuick
import QtQuick.Templates as T
import Nimbral

// One sidebar entry: a focusable button that Tab reaches and Enter, Space or a click activates. Selected,
// focused and hovered each have their look; the attention dot sits at the end.
T.AbstractButton {
    id: item

    readonly property bool themeButton: true
    property int glyph: GlyphItem.None
    property string label
    property bool selected: false
    property bool attention: false
    readonly property bool focusShown: activeFocus

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    leftPadding: 12
    rightPadding: 12
    topPadding: 11
    bottomPadding: 11
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    Keys.onReturnPressed: event => { event.accepted = true; item.clicked() }
    Keys.onEnterPressed: event => { event.accepted = true; item.clicked() }

    background: Rectangle {
        radius: 10
        color: item.selected ? Theme.accentTinted : item.hovered ? Theme.hover : "transparent"
        border.width: item.focusShown ? 1.8 : (item.selected || item.hovered) ? 1 : 0
        border.color: item.focusShown ? Theme.accent
                    : item.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
                    : Theme.outline

        Behavior on color {
            ColorAnimation { duration: Theme.duration(200, item.Display.reduceMotion) }
        }
    }

    contentItem: Item {
        implicitHeight: Math.max(icon.height, text.implicitHeight)

        GlyphItem {
            id: icon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 19
            height: 19
            glyph: item.glyph
            color: item.selected || item.focusShown ? Theme.accent : Theme.secondaryText
        }
        AppText {
            id: text
            anchors.left: icon.right
            anchors.leftMargin: 10
            anchors.right: dot.visible ? dot.left : parent.right
            anchors.rightMargin: dot.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            value: item.label
            role: item.selected ? TextRole.TitleSmall : TextRole.SidebarEntry
            color: item.selected ? Theme.primaryText : Theme.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Rectangle {
            id: dot
            objectName: "settings_attention_dot"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: item.attention
            width: 7
            height: 7
            radius: 3.5
            color: Theme.accent
        }
    }
}
