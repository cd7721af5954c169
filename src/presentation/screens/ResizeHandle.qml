import QtQuick
import Nimbral

// The strip between two columns: a hairline in a 5 px strip with the column-resize cursor. Each drag
// update reports the pointer's horizontal move in window coordinates.
Item {
    id: handle

    property string tooltip

    signal dragged(real dx)

    implicitWidth: 5

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 1
        height: parent.height
        color: Theme.hairline
    }

    MouseArea {
        id: area

        property real lastSceneX: 0

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.SplitHCursor
        preventStealing: true
        onPressed: mouse => lastSceneX = mapToItem(null, mouse.x, 0).x
        onPositionChanged: mouse => {
            if (!pressed)
                return
            const sceneX = mapToItem(null, mouse.x, 0).x
            const dx = sceneX - lastSceneX
            lastSceneX = sceneX
            if (dx !== 0)
                handle.dragged(dx)
        }
    }

    ThemeToolTip {
        parent: handle
        visible: area.containsMouse && !area.pressed && handle.tooltip.length > 0
        text: handle.tooltip
    }
}
