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

    // Laid out as in a cell without a progress bar, which hangs below: the titles of a row stand on one line.
    Item {
        id: lines
        x: 10
        y: Math.round((control.height - timeRange.y - timeRange.height) / 2)
        width: control.width - 20
        height: control.height - y
        clip: true

        Item {
            id: firstLine
            width: parent.width
            height: title.height

            Rectangle {
                id: nowBox
                // At most its share of the line, so the title always keeps room for its first letters; where
                // that share cannot hold a few letters, the green edge and the progress bar say it airs.
                readonly property real room: (firstLine.width - 6) / 2
                visible: control.cell.airing && room >= 8 + 3 * nowText.font.pixelSize
                width: visible ? Math.min(nowText.implicitWidth + 8, room) : 0
                height: nowText.height + 2
                radius: 3
                clip: true
                color: Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.18)
                anchors.verticalCenter: parent.verticalCenter

                AppText {
                    id: nowText
                    anchors.centerIn: parent
                    width: Math.max(0, Math.min(implicitWidth, nowBox.width - 8))
                    value: control.cell.nowBadge
                    role: TextRole.TooltipLabel
                    font: Theme.fontAt(9.5, 700, Display.textScale, 0.4)
                    // A fixed line: the Arabic font's taller line would make the badge taller than the title's.
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.round(13 * Display.textScale)
                    color: Theme.success
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }
            }
            AppText {
                id: title
                x: nowBox.visible ? nowBox.width + 6 : 0
                width: parent.width - x
                value: control.cell.title
                ownDirection: true
                role: TextRole.TooltipLabel
                font: Theme.fontAt(13, control.cell.airing || control.cell.chosen ? 600 : 500, Display.textScale)
                // One line height for every script, so a title in a taller font stands where the others do.
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(18 * Display.textScale)
                color: control.cell.ended ? Theme.muted : Theme.primaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AppText {
            id: timeRange
            y: firstLine.height + 2
            width: parent.width
            value: control.cell.timeRange
            role: TextRole.TooltipLabel
            font: Theme.fontAt(11.5, 400, Display.textScale)
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round(15 * Display.textScale)
            color: Theme.muted
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Rectangle {
            visible: control.cell.airing
            y: timeRange.y + timeRange.height + 2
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
