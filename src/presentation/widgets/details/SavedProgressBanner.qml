import QtQuick
import Nimbral

// The saved resume point: its summary, the remove button at the end of the line, and a bar that always
// fills from the left.
Rectangle {
    id: root

    property string text
    property real progress: 0
    property bool removeShown: false
    property string removeLabel

    signal remove()

    objectName: "details_saved_progress_banner"
    implicitHeight: line.height + 10 + 5 + 24
    radius: 12
    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
    border.width: 1
    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.28)

    Item {
        id: line
        x: 14
        y: 12
        width: parent.width - 28
        height: Math.max(summary.implicitHeight, removeButton.visible ? removeButton.implicitHeight : 0)

        AppText {
            id: summary
            objectName: "details_saved_progress_text"
            anchors.left: parent.left
            anchors.right: removeButton.visible ? removeButton.left : parent.right
            anchors.rightMargin: removeButton.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            value: root.text
            role: TextRole.BodyMedium
            color: Theme.primaryText
            wrapMode: Text.Wrap
        }
        TextButton {
            id: removeButton
            objectName: "details_remove_progress_button"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.removeShown
            glyph: GlyphItem.Cross
            glyphSize: 16
            text: root.removeLabel
            onClicked: root.remove()
        }
    }

    Rectangle {
        objectName: "details_saved_progress_bar"
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        x: 14
        y: line.y + line.height + 10
        width: parent.width - 28
        height: 5
        radius: 2.5
        color: Qt.rgba(1, 1, 1, 0.12)

        Rectangle {
            objectName: "details_saved_progress_fill"
            anchors.left: parent.left
            width: parent.width * Math.max(0, Math.min(1, root.progress))
            height: parent.height
            radius: parent.radius
            color: Theme.accent
        }
    }
}
