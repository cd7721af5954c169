import QtQuick
import Nimbral

// The section's error over a grid that still lists items: an amber strip with Retry while a source can be
// refreshed.
Rectangle {
    id: banner

    required property CatalogPaneViewModel viewModel

    implicitHeight: Math.max(text.implicitHeight + 20, 44)
    color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.14)

    GlyphItem {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        glyph: GlyphItem.ErrorMark
        color: Theme.warning
    }
    AppText {
        id: text
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: retry.visible ? retry.left : parent.right
        anchors.rightMargin: retry.visible ? 10 : 24
        anchors.verticalCenter: parent.verticalCenter
        value: banner.viewModel.texts.bannerText
        role: TextRole.BodyMedium
        color: Theme.warning
        wrapMode: Text.Wrap
    }
    TextButton {
        id: retry
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: banner.viewModel.texts.retryLabel.length > 0
        text: banner.viewModel.texts.retryLabel
        onClicked: banner.viewModel.refresh()
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
}
