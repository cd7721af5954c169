import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// A horizontal slider: a 4 px track, accent up to the value, and a round light thumb that lifts while pressed.
T.Slider {
    id: control

    // A thinner look where room is short; the halo shows while pressed.
    property real trackHeight: Theme.sliderTrackHeight
    property real thumbRadius: Theme.sliderThumbRadius
    property real haloRadius: 16

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    implicitWidth: 200
    implicitHeight: 32
    leftPadding: 12
    rightPadding: 12

    background: Item {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        height: control.trackHeight

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.sliderInactiveTrack
        }
        // The filled part starts at the start edge; visualPosition would mirror it a second time.
        Rectangle {
            x: control.mirrored ? parent.width - width : 0
            width: control.position * parent.width
            height: parent.height
            radius: height / 2
            color: Theme.sliderActiveTrack
        }
    }

    handle: Item {
        x: control.leftPadding + control.visualPosition * control.availableWidth - width / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 2 * control.thumbRadius
        height: width

        Rectangle {
            anchors.centerIn: parent
            width: 2 * control.haloRadius
            height: width
            radius: control.haloRadius
            color: Theme.sliderPressOverlay
            visible: control.pressed
        }
        DropShadow {
            anchors.fill: thumb
            source: thumb
            verticalOffset: control.pressed ? 3 : 1
            radius: control.pressed ? 6 : 2
            samples: 2 * radius + 1
            color: "#66000000"
        }
        Rectangle {
            id: thumb
            anchors.fill: parent
            radius: width / 2
            color: Theme.sliderThumb
        }
    }
}
