import QtQuick
import QtQuick.Layouts
import Nimbral

// A side pane of the workspace row: its content in a box of the layout's width, then its resize handle.
// Built the first time it is shown; hidden, it keeps its items (and their scroll positions) but takes no
// space and no focus.
Item {
    id: side

    property bool shown: false
    property real paneWidth: 0
    property Component content
    property string slotName
    property string handleName
    property string tooltip
    readonly property Item contentItem: loader.item
    property bool everShown: false

    signal dragged(real dx)

    onShownChanged: if (shown) everShown = true
    Component.onCompleted: if (shown) everShown = true
    visible: shown
    enabled: shown
    Layout.fillHeight: true
    Layout.preferredWidth: paneWidth + handle.width
    implicitWidth: paneWidth + handle.width

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            objectName: side.slotName
            Layout.fillHeight: true
            Layout.preferredWidth: side.paneWidth
            clip: true

            Loader {
                id: loader

                anchors.fill: parent
                active: side.everShown
                sourceComponent: side.content
            }
        }
        ResizeHandle {
            id: handle

            objectName: side.handleName
            Layout.fillHeight: true
            tooltip: side.tooltip
            onDragged: dx => side.dragged(dx)
        }
    }
}
