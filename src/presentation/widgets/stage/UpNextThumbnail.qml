import QtQuick
import Qt5Compat.GraphicalEffects
import Nimbral

// The next episode's still in a framed box with a plain fill until its first frame. A still that fails
// to load takes its box and the gap after it away.
Item {
    id: box

    // An image://art source, or "" without a still.
    property string source
    property string imageKey
    property string imageName
    property int boxWidth: 0
    property int boxHeight: 0
    property real radius: 7
    property real gap: 16
    // A still that could not be had comes back ready and empty.
    readonly property bool failed: image.status === Image.Error
                                   || (image.status === Image.Ready && image.implicitWidth <= 0)

    visible: source.length > 0 && boxWidth > 0 && !failed
    implicitWidth: visible ? boxWidth + gap : 0
    implicitHeight: visible ? boxHeight : 0

    Rectangle {
        id: frame
        objectName: box.imageKey
        width: box.boxWidth
        height: box.boxHeight
        anchors.verticalCenter: parent.verticalCenter
        radius: box.radius
        color: Theme.raised
        border.width: 1
        border.color: Theme.outline

        Image {
            id: image
            objectName: box.imageName
            anchors.fill: parent
            anchors.margins: 1
            source: box.source
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: false
            smooth: true
            visible: status === Image.Ready
            // A plain clip is square: the still's corners would cover the frame's rounded ones.
            layer.enabled: visible
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: image.width
                    height: image.height
                    radius: Math.max(0, box.radius - 1)
                }
            }
        }
    }
}
