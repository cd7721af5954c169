import QtQuick
import Nimbral

// The bar above a details page: the way back, the item's title and, when given, a summary chip.
Rectangle {
    id: root

    property string backLabel
    property string title
    property string chipText

    signal back()

    objectName: "details_top_bar"
    implicitHeight: 52
    color: Theme.chrome

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }

    TextButton {
        id: backButton
        objectName: "details_back_button"
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        glyph: GlyphItem.ArrowBack
        glyphMirrored: L10n.isRtl
        text: root.backLabel
        onClicked: root.back()
    }

    AppText {
        objectName: "details_top_bar_title"
        anchors.left: backButton.right
        anchors.leftMargin: 14
        anchors.right: chip.visible ? chip.left : parent.right
        anchors.rightMargin: chip.visible ? 12 : 24
        anchors.verticalCenter: parent.verticalCenter
        value: root.title
        ownDirection: true
        role: TextRole.TitleMedium
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    Rectangle {
        id: chip
        objectName: "details_top_bar_chip"
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        visible: root.chipText.length > 0
        width: chipLabel.implicitWidth + 20
        height: 26
        radius: 13
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
        border.width: 1
        border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)

        AppText {
            id: chipLabel
            LayoutMirroring.enabled: false
            anchors.centerIn: parent
            value: root.chipText
            role: TextRole.LabelMedium
            color: Theme.accent
        }
    }
}
