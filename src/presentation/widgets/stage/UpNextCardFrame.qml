import QtQuick
import Qt5Compat.GraphicalEffects
import Nimbral

// The look of the up-next and countdown cards and the full cards' entrance: a fade and an 8 px rise over
// 180 ms, replayed only when the key changes, shown at once under reduced motion. Tab moves through the
// card's buttons before it leaves the card.
FocusScope {
    id: frame

    property bool full: true
    property string animKey
    property real padding: full ? 14 : 8
    property real value: 1
    default property alias content: body.data
    property alias body: body

    // Full cards keep between the two limits; mini cards take the width the stage gives them.
    property real minWidth: 0
    property real maxWidth: 100000
    implicitWidth: full ? Math.max(minWidth, Math.min(maxWidth, body.implicitWidth + 2 * padding)) : 100000
    implicitHeight: body.implicitHeight + 2 * padding
    activeFocusOnTab: false
    opacity: Math.max(0, Math.min(1, value))
    transform: Translate { y: (1 - frame.value) * 8 }

    function replay() {
        if (!full || Display.reduceMotion) {
            entrance.stop()
            value = 1
            return
        }
        entrance.restart()
    }
    onAnimKeyChanged: replay()
    Component.onCompleted: replay()

    NumberAnimation {
        id: entrance
        target: frame
        property: "value"
        from: 0
        to: 1
        duration: 180
        easing.type: Easing.OutCubic
    }

    DropShadow {
        anchors.fill: surface
        source: surface
        visible: frame.full
        verticalOffset: 8
        radius: 18
        samples: 37
        color: "#73000000"
    }
    Rectangle {
        id: surface
        anchors.fill: parent
        radius: frame.full ? 12 : 8
        color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.94)
        border.width: 1
        border.color: Theme.outline
    }
    Item {
        id: body
        x: frame.padding
        y: frame.padding
        width: parent.width - 2 * frame.padding
        height: parent.height - 2 * frame.padding
        // The card's one layout child sizes it.
        implicitWidth: children.length > 0 ? children[0].implicitWidth : 0
        implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
    }
}
