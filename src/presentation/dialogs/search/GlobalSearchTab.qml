import QtQuick
import QtQuick.Templates as T
import Nimbral

// One filter tab: glyph, label and its count in a pill; the selected tab is drawn in the accent colour.
T.AbstractButton {
    id: tab

    property bool selected: false
    property int glyph: GlyphItem.None
    property string count

    readonly property color tint: selected ? Theme.accent : (hovered ? Theme.primaryText : Theme.secondaryText)

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    leftPadding: 12
    rightPadding: 12
    implicitHeight: 34
    implicitWidth: row.implicitWidth + leftPadding + rightPadding

    background: Rectangle {
        radius: 17
        color: tab.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.14)
                            : (tab.hovered ? Theme.hover : "transparent")
        border.width: 1
        border.color: tab.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
                                   : (tab.visualFocus ? Theme.accent : Theme.outline)
    }

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 7

            GlyphItem {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                glyph: tab.glyph
                color: tab.tint
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                value: tab.text
                role: tab.selected ? TextRole.TabLabelSelected : TextRole.LabelMedium
                color: tab.tint
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(22, countText.implicitWidth + 12)
                height: 20
                radius: 10
                color: tab.selected ? Theme.accent : Theme.raised

                // Plain digits: no direction mark, whose Arabic font metrics would lower them in the pill.
                Text {
                    id: countText
                    anchors.centerIn: parent
                    text: tab.count
                    textFormat: Text.PlainText
                    font: Theme.font(TextRole.CountCaption, Display.textScale)
                    color: tab.selected ? Theme.onAccent : Theme.secondaryText
                }
            }
        }
    }
}
