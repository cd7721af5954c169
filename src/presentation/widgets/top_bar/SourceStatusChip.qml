import QtQuick
import Nimbral

// The loaded source's title and status with its dot; a click renames the active saved source.
Rectangle {
    id: chip

    required property topBarState barState

    signal renameRequested()

    objectName: "top_bar_source_status_chip"
    implicitWidth: content.implicitWidth + 20
    implicitHeight: 32
    radius: 16
    color: Theme.raised
    border.width: 1
    border.color: barState.statusBorder

    Row {
        id: content

        anchors.centerIn: parent
        spacing: 8

        Rectangle {
            objectName: "top_bar_status_dot"
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: chip.barState.statusDot
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 200)
            value: chip.barState.statusText
            role: TextRole.SourceStatus
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        GlyphItem {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.barState.canRename
            width: 14
            height: 14
            glyph: GlyphItem.Edit
            color: Theme.muted
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: chip.barState.canRename
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: chip.renameRequested()
    }
}
