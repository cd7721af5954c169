import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The frame of the source dialogs: modal and dimmed, at most `maxWidth` wide, a header with the icon,
// title, subtitle and close button, then the content, which scrolls once the window is too short for it.
// The overlay is no child of the mirrored window content, so the frame mirrors itself.
T.Popup {
    id: frame

    property real maxWidth: 560
    property int icon: GlyphItem.None
    property string title
    property string subtitle
    property string closeTooltip
    property string closeKey
    property bool closeEnabled: true
    default property alias content: body.data
    // What the frame takes around the content, and the gap between content items: for a dialog that fits
    // a part of its content to the room left.
    readonly property real chromeHeight: header.height + 48
    readonly property real bodySpacing: body.spacing

    signal closeRequested()

    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 0
    width: parent ? Math.min(maxWidth, parent.width - 32) : maxWidth
    height: parent ? Math.min(implicitHeight, parent.height - 32) : implicitHeight
    implicitHeight: header.height + body.implicitHeight + 48
    x: parent ? Math.round((parent.width - width) / 2) : 0
    // Centred when it opens or the window changes height. When only the dialog's own height changes it keeps
    // its top edge, moving up only as far as the window's bottom demands, so what lies under the pointer stays.
    y: parent ? (keptTop >= 0 ? keptTop : centredTop()) : 0

    property real keptTop: -1

    function centredTop() {
        return parent ? Math.round((parent.height - height) / 2) : 0
    }
    function fitted(top) {
        return Math.max(16, Math.min(top, parent.height - height - 16))
    }
    onOpened: keptTop = centredTop()
    onClosed: keptTop = -1
    onHeightChanged: if (keptTop >= 0) keptTop = fitted(keptTop)

    Connections {
        target: frame.parent
        function onHeightChanged() {
            if (frame.keptTop >= 0) frame.keptTop = frame.centredTop()
        }
    }

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }

    background: Item {
        DropShadow {
            anchors.fill: box
            source: box
            verticalOffset: 12
            radius: 28
            samples: 57
            color: Qt.rgba(0, 0, 0, 0.5)
        }
        Rectangle {
            id: box
            anchors.fill: parent
            radius: Theme.dialogRadius
            color: Theme.dialogBackground
            border.width: 1
            border.color: Theme.dialogBorder
        }
    }

    contentItem: FocusScope {
        focus: true
        LayoutMirroring.enabled: L10n.isRtl
        LayoutMirroring.childrenInherit: true

        Item {
            id: header
            x: 24
            y: 20
            width: parent.width - 48
            height: Math.max(heading.implicitHeight, closeButton.implicitHeight) + 16

            Rectangle {
                id: iconBox
                anchors.left: parent.left
                width: 40
                height: 40
                radius: 10
                color: Theme.accentTinted
                GlyphItem {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    glyph: frame.icon
                    color: Theme.accent
                }
            }
            Column {
                id: heading
                anchors.left: iconBox.right
                anchors.leftMargin: 14
                anchors.right: closeButton.left
                anchors.rightMargin: 8
                spacing: 4

                AppText {
                    width: parent.width
                    value: frame.title
                    role: TextRole.SectionHeading
                    wrapMode: Text.Wrap
                }
                AppText {
                    width: parent.width
                    value: frame.subtitle
                    role: TextRole.BodySmall
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                }
            }
            IconButton {
                id: closeButton
                objectName: frame.closeKey
                anchors.right: parent.right
                enabled: frame.closeEnabled
                glyph: GlyphItem.Cross
                glyphSize: 20
                padding: 6
                onClicked: frame.closeRequested()

                ThemeToolTip {
                    visible: closeButton.hovered
                    text: frame.closeTooltip
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.hairline
            }
        }

        Flickable {
            id: scroller
            objectName: "source_dialog_scroller"
            anchors.top: header.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            contentWidth: width
            contentHeight: body.implicitHeight
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: ThemeScrollBar { visible: scroller.interactive }

            Column {
                id: body
                x: 24
                width: scroller.width - 48
                spacing: 14
            }
        }
    }
}
