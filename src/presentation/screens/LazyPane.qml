import QtQuick
import Nimbral

// One pane of the workspace stack, built the first time it is shown and kept afterwards. Shown, it fills
// the stack; hidden, it stays alive at the size it last had while shown, out of sight, disabled (so it
// takes no focus) and told that it is inactive, so its animations stop and its view model rests. The stage
// is the exception: it is never hidden, only moved under the active pane, disabled and sized by the layout.
Item {
    id: pane

    property bool paneActive: false
    // The stage: built from the start and kept drawn below the active pane.
    property bool buildWhenInactive: false
    // The size the layout hands the pane; while hidden it keeps the last one it had while shown.
    property real paneWidth: 0
    property real paneHeight: 0
    property Component content
    readonly property Item contentItem: loader.item
    property real keptWidth: 0
    property real keptHeight: 0
    property bool everShown: false

    function keepSize() {
        if (paneActive) everShown = true
        if (paneActive || keptWidth <= 0) keptWidth = paneWidth
        if (paneActive || keptHeight <= 0) keptHeight = paneHeight
    }

    // The stage, drawn while inactive, takes the size the layout gives it now: one kept from full screen or
    // playback would reach past the stack, over the side panes wherever the row puts them after the stack.
    width: paneActive ? (parent ? parent.width : paneWidth) : buildWhenInactive ? paneWidth : keptWidth
    height: paneActive ? (parent ? parent.height : paneHeight) : buildWhenInactive ? paneHeight : keptHeight
    z: paneActive ? 1 : 0
    visible: paneActive || buildWhenInactive
    enabled: paneActive
    clip: !paneActive

    onPaneActiveChanged: keepSize()
    onPaneWidthChanged: keepSize()
    onPaneHeightChanged: keepSize()
    Component.onCompleted: keepSize()

    Loader {
        id: loader

        anchors.fill: parent
        active: pane.everShown || pane.buildWhenInactive
        sourceComponent: pane.content
    }

    Binding {
        target: loader.item
        property: "paneActive"
        value: pane.paneActive
        when: loader.item !== null && loader.item.hasOwnProperty("paneActive")
    }
}
