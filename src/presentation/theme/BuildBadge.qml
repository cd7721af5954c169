import QtQuick
import Nimbral

// The version badge; its text always runs left to right.
Rectangle {
    id: root

    property bool compact: false

    objectName: "nimbral_build_badge"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    implicitWidth: label.implicitWidth + 2 * (compact ? 7 : 9)
    implicitHeight: label.implicitHeight + 2 * (compact ? 2 : 3)
    radius: 6
    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)

    AppText {
        id: label
        anchors.centerIn: parent
        value: Theme.buildBadgeText(root.compact)
        role: root.compact ? TextRole.BadgeCompact : TextRole.BadgeFull
    }
}
