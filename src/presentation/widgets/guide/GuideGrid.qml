import QtQuick
import QtQuick.Controls
import Nimbral

// The grid: a header row with the channel column's title and the day's time slots, and below it one row per
// channel. The time header is the grid's only horizontal position; every row lays its timeline out from it.
// Left to right in every language.
Item {
    id: grid

    required property GuideViewModel viewModel
    property bool paneActive: true
    readonly property real offset: header.contentX
    readonly property real headerHeight: 40
    readonly property real rowHeight: 70

    function scrollBy(dx) {
        const target = Math.max(0, Math.min(header.contentX + dx, header.contentWidth - header.width))
        if (target !== header.contentX) {
            headerAnimation.stop()
            header.contentX = target
        }
    }

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    clip: true

    onWidthChanged: if (width > 0 && viewModel) viewModel.gridLaidOut(width)
    Component.onCompleted: if (width > 0) viewModel.gridLaidOut(width)

    Connections {
        target: grid.viewModel

        function onScrollHeaderTo(target, animate) {
            headerAnimation.stop()
            if (animate && grid.paneActive) {
                headerAnimation.to = target
                headerAnimation.start()
            } else {
                header.contentX = target
            }
        }
        function onScrollRowsTo(target) {
            rowsAnimation.stop()
            if (grid.paneActive) {
                rowsAnimation.to = target + list.originY
                rowsAnimation.start()
            } else {
                list.contentY = target + list.originY
            }
        }
    }
    NumberAnimation {
        id: headerAnimation
        target: header
        property: "contentX"
        duration: 220
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: rowsAnimation
        target: list
        property: "contentY"
        duration: 220
        easing.type: Easing.OutCubic
    }

    Rectangle {
        id: headerRow
        width: parent.width
        height: grid.headerHeight
        color: Theme.surface

        Item {
            id: columnHeader
            width: grid.viewModel.columnWidth
            height: parent.height

            AppText {
                x: 14
                width: parent.width - 28
                anchors.verticalCenter: parent.verticalCenter
                value: grid.viewModel.frame.channelHeader
                role: TextRole.TooltipLabel
                font: Theme.fontAt(12, 600, Display.textScale, 0.6)
                color: Theme.muted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: Theme.hairline
            }
            MouseArea {
                id: resizeHandle
                property real pressX: 0

                objectName: "tv_guide_channel_resize_handle"
                anchors.right: parent.right
                anchors.rightMargin: -4
                width: 8
                height: parent.height
                hoverEnabled: true
                cursorShape: Qt.SizeHorCursor
                preventStealing: true
                onPressed: mouse => pressX = mapToItem(grid, mouse.x, 0).x
                onPositionChanged: mouse => {
                    if (!pressed)
                        return
                    const x = mapToItem(grid, mouse.x, 0).x
                    grid.viewModel.dragColumnHandle(x - pressX)
                    pressX = x
                }

                ThemeToolTip {
                    visible: resizeHandle.containsMouse && !resizeHandle.pressed
                    text: grid.viewModel.frame.resizeToolTip
                }
            }
        }

        Flickable {
            id: header
            objectName: "tv_guide_time_header_scroll"
            x: grid.viewModel.columnWidth
            width: parent.width - x
            height: parent.height
            contentWidth: grid.viewModel.frame.axisWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            onContentXChanged: grid.viewModel.setHorizontalOffset(contentX)

            Row {
                Repeater {
                    model: grid.viewModel.frame.slotLabels

                    Item {
                        required property string modelData
                        width: 120
                        height: grid.headerHeight

                        Rectangle {
                            width: 1
                            height: parent.height
                            color: Theme.hairline
                        }
                        AppText {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            value: parent.modelData
                            role: TextRole.TooltipLabel
                            font: Theme.fontAt(12, 500, Display.textScale)
                            color: Theme.muted
                        }
                    }
                }
            }
            Rectangle {
                objectName: "tv_guide_current_time_pill"
                visible: grid.viewModel.frame.today
                x: grid.viewModel.frame.pillLeft
                y: 6
                width: pillText.implicitWidth + 12
                height: pillText.implicitHeight + 4
                radius: 4
                color: Theme.success

                AppText {
                    id: pillText
                    anchors.centerIn: parent
                    value: grid.viewModel.frame.nowText
                    role: TextRole.TooltipLabel
                    font: Theme.fontAt(12, 700, Display.textScale)
                    color: Theme.canvas
                }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.hairline
        }
    }

    ListView {
        id: list
        objectName: "tv_guide_channel_grid_list"
        y: grid.headerHeight
        width: parent.width
        height: parent.height - grid.headerHeight
        clip: true
        model: grid.viewModel.rows
        cacheBuffer: 0
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        function reportMetrics() {
            grid.viewModel.setScrollMetrics(contentY - originY, height, true)
        }
        onContentYChanged: reportMetrics()
        onHeightChanged: reportMetrics()
        Component.onCompleted: reportMetrics()

        delegate: GuideRow {
            width: list.width
            height: grid.rowHeight
            viewModel: grid.viewModel
            columnWidth: grid.viewModel.columnWidth
            offset: grid.offset
        }

        ScrollBar.vertical: ThemeScrollBar {}

        // Horizontal movement over the rows moves the one horizontal position; vertical stays the list's.
        DragHandler {
            property real lastX: 0

            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            onActiveChanged: lastX = 0
            onTranslationChanged: {
                grid.scrollBy(-(translation.x - lastX))
                lastX = translation.x
            }
        }
        WheelHandler {
            target: null
            orientation: Qt.Horizontal
            // A wheel notch (120) moves one time slot.
            onWheel: event => grid.scrollBy(-(event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.angleDelta.x))
        }
    }

    Rectangle {
        readonly property real lineX: grid.viewModel.nowLineX(grid.offset)

        objectName: "tv_guide_current_time_marker"
        visible: lineX >= 0 && grid.viewModel.frame.today
        x: lineX
        y: grid.headerHeight
        width: 2
        height: list.height
        color: Theme.success
    }
}
