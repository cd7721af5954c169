import QtQuick
import Nimbral

// A programme on a row's timeline: title, time range and, while it airs, the NOW badge and its progress.
ThemeButton {
    id: control

    // A cell of the rows model: x, width, title, timeRange, airing, nowBadge, progress, chosen, ended.
    property var cell

    x: cell.x
    y: 4
    width: cell.width
    height: 62
    kind: ButtonKind.Icon
    padding: 0

    contentItem: Item {}
    background: Rectangle {
        radius: 7
        color: control.cell.chosen ? Theme.accentTinted : control.cell.airing ? Theme.raised : Theme.surface
        border.width: control.cell.chosen || control.cell.airing ? 1.4 : 1
        border.color: control.cell.chosen ? Theme.accent
                    : control.cell.airing ? Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.65)
                    : Theme.hairline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: control.hovered || control.visualFocus
            color: control.visualFocus ? Theme.focusOverlay : Theme.hoverOverlay
            opacity: 0.5
        }
    }

    Column {
        x: 10
        width: control.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        clip: true

        Row {
            width: parent.width
            spacing: 0

            Rectangle {
                id: nowBox
                visible: control.cell.airing
                width: visible ? nowText.implicitWidth + 8 : 0
                height: nowText.implicitHeight + 2
                radius: 3
                clip: true
                color: Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.18)
                anchors.verticalCenter: parent.verticalCenter

                AppText {
                    id: nowText
                    anchors.centerIn: parent
                    value: control.cell.nowBadge
                    role: TextRole.TooltipLabel
                    font: Theme.fontAt(9.5, 700, Display.textScale, 0.4)
                    color: Theme.success
                    wrapMode: Text.NoWrap
                }
            }
            Item {
                visible: nowBox.visible
                width: 6
                height: 1
            }
            AppText {
                width: Math.max(0, parent.width - (nowBox.visible ? nowBox.width + 6 : 0))
                value: control.cell.title
                ownDirection: true
                role: TextRole.TooltipLabel
                font: Theme.fontAt(13, control.cell.airing || control.cell.chosen ? 600 : 500, Display.textScale)
                color: control.cell.ended ? Theme.muted : Theme.primaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AppText {
            width: parent.width
            value: control.cell.timeRange
            role: TextRole.TooltipLabel
            font: Theme.fontAt(11.5, 400, Display.textScale)
            color: Theme.muted
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Rectangle {
            visible: control.cell.airing
            width: parent.width
            height: 3
            radius: 2
            color: Theme.hairline

            Rectangle {
                width: parent.width * control.cell.progress
                height: parent.height
                radius: 2
                color: Theme.success
            }
        }
    }
}
