import QtQuick
import Nimbral

// A section tab (or the home button, which looks like an unselected tab): icon, label and, except on the
// guide and home, the item count.
ThemeButton {
    id: control

    property bool selected: false
    property string count

    kind: ButtonKind.Icon
    implicitHeight: 36
    leftPadding: 12
    rightPadding: 12

    contentItem: Row {
        spacing: 8

        GlyphItem {
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            glyph: control.glyph
            color: control.selected ? Theme.accent : Theme.secondaryText
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            value: control.text
            role: control.selected ? TextRole.TabLabelSelected : TextRole.LabelMedium
        }
        Rectangle {
            objectName: "count_badge"
            anchors.verticalCenter: parent.verticalCenter
            visible: control.count.length > 0
            // Counts keep their digit order in every language.
            LayoutMirroring.enabled: false
            width: countText.implicitWidth + 12
            height: 20
            radius: 10
            color: control.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2) : Theme.surface

            AppText {
                id: countText
                anchors.centerIn: parent
                value: control.count
                role: TextRole.CountCaption
                color: control.selected ? Theme.accent : Theme.muted
            }
        }
    }

    background: Rectangle {
        radius: 8
        color: control.selected ? Theme.accentTinted : Theme.raised
        border.width: control.visualFocus ? 2 : 1
        border.color: control.selected || control.visualFocus ? Theme.accent : Theme.hairline

        Behavior on color {
            ColorAnimation { duration: Display.reduceMotion ? 0 : 200 }
        }
    }
}
