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
        height: Math.max(summary.height, removeButton.visible ? removeButton.y + removeButton.height : 0)

        AppText {
            id: summary
            objectName: "details_saved_progress_text"
            anchors.left: parent.left
            anchors.right: removeButton.visible ? removeButton.left : parent.right
            anchors.rightMargin: removeButton.visible ? 8 : 0
            value: root.text
            role: TextRole.BodyMedium
            color: Theme.primaryText
            wrapMode: Text.Wrap
        }
        // On the summary's first line by their baselines, which a fallback font moves down inside its box,
        // with the cross beside the label's letters rather than the middle of its box.
        TextButton {
            id: removeButton
            objectName: "details_remove_progress_button"
            anchors.right: parent.right
            anchors.baseline: summary.baseline
            visible: root.removeShown
            text: root.removeLabel
            onClicked: root.remove()

            contentItem: Item {
                implicitWidth: removeRow.implicitWidth
                implicitHeight: removeLabel.height
                baselineOffset: removeLabel.y + removeLabel.baselineOffset

                Row {
                    id: removeRow
                    spacing: 8

                    GlyphItem {
                        objectName: "details_remove_progress_glyph"
                        y: removeLabel.baselineOffset - labelMetrics.xHeight / 2 - height / 2
                        width: 16
                        height: 16
                        glyph: GlyphItem.Cross
                        color: removeButton.glyphColor
                    }
                    AppText {
                        id: removeLabel
                        objectName: "details_remove_progress_label"
                        value: removeButton.text
                        role: removeButton.metrics.labelRole
                        color: removeButton.labelColor
                    }
                }
                FontMetrics {
                    id: labelMetrics
                    font: removeLabel.font
                }
            }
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
