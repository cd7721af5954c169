import QtQuick
import Qt5Compat.GraphicalEffects
import Nimbral

// One portrait of the cast row: the round photo fading in (at once when it is decoded already), the name
// and the character. The first failure of a photo is reported after the frame, while the portrait still
// shows; a new address clears it.
Item {
    id: root

    property string name
    property string character
    property string photoSource
    property bool photoCached: false
    property string accessibleName
    property bool photoFailed: false
    readonly property bool hovered: hover.hovered

    signal failed()

    objectName: "cast_portrait_item_" + name
    width: 104
    implicitHeight: column.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: accessibleName
    Accessible.focusable: true

    onPhotoSourceChanged: photoFailed = false

    function handleFailure() {
        if (photoFailed)
            return
        photoFailed = true
        Qt.callLater(() => {
            if (root !== null && root.visible && root.photoFailed)
                root.failed()
        })
    }

    HoverHandler {
        id: hover
    }

    Column {
        id: column
        width: parent.width
        spacing: 0

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80

            DropShadow {
                anchors.fill: disc
                source: disc
                radius: 8
                samples: 17
                verticalOffset: 2
                color: Qt.rgba(0, 0, 0, 0.35)
            }
            Rectangle {
                id: disc
                anchors.fill: parent
                radius: width / 2
                color: Theme.raised
            }

            Item {
                id: photoArea
                anchors.fill: parent
                visible: !root.photoFailed
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle {
                        width: photoArea.width
                        height: photoArea.height
                        radius: width / 2
                    }
                }

                Image {
                    id: photo
                    objectName: "cast_photo_" + root.name
                    readonly property bool ready: status === Image.Ready && implicitWidth > 0
                    readonly property real coverScale: ready ? Math.max(80 / implicitWidth, 80 / implicitHeight) : 1
                    width: ready ? implicitWidth * coverScale : 80
                    height: ready ? implicitHeight * coverScale : 80
                    x: (80 - width) / 2
                    y: (80 - height) * (1 - 0.2) / 2
                    source: root.photoSource
                    asynchronous: !root.photoCached
                    cache: false
                    smooth: true
                    opacity: 0
                    onStatusChanged: {
                        if (status === Image.Error || (status === Image.Ready && implicitWidth <= 0)) {
                            root.handleFailure()
                        } else if (status === Image.Ready) {
                            fade.duration = root.photoCached ? 0 : Theme.duration(150, root.Display.reduceMotion)
                            fade.restart()
                        } else if (status === Image.Loading) {
                            opacity = 0
                        }
                    }
                    Component.onCompleted: {
                        if (ready)
                            opacity = 1
                    }

                    NumberAnimation {
                        id: fade
                        target: photo
                        property: "opacity"
                        from: 0
                        to: 1
                        easing.type: Easing.OutCubic
                    }
                }
            }

            Rectangle {
                objectName: "cast_portrait_ring"
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                visible: root.activeFocus || root.hovered
                border.width: root.activeFocus ? 1.75 : 1.25
                border.color: root.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.5)
            }
        }

        Item { width: 1; height: 8 }

        AppText {
            objectName: "cast_name_" + root.name
            width: parent.width
            value: root.name
            ownDirection: true
            role: TextRole.LabelLarge
            // Fixed line heights keep both lines within the row's label area in every script.
            font: Theme.fontAt(13, 600, Display.textScale)
            lineHeightMode: Text.FixedHeight
            lineHeight: 17 * Display.textScale
            color: Theme.primaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item { width: 1; height: 2; visible: root.character.length > 0 }

        AppText {
            objectName: "cast_character_" + root.name
            width: parent.width
            visible: root.character.length > 0
            value: root.character
            ownDirection: true
            role: TextRole.LabelSmall
            font: Theme.fontAt(11.5, 400, Display.textScale)
            lineHeightMode: Text.FixedHeight
            lineHeight: 14 * Display.textScale
            color: Theme.muted
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
