import QtQuick
import QtQuick.Layouts
import Nimbral

// The amber notice about a failed refresh or a partly failed import, with retry and dismiss.
Rectangle {
    id: strip

    required property HomeDashboardViewModel viewModel
    readonly property homeNoticeState notice: viewModel.notice

    objectName: "home_recoverable_error_banner"
    implicitHeight: Math.max(52, row.implicitHeight + 20)
    radius: 12
    color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.08)
    border.width: 1
    border.color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.55)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        spacing: 10

        GlyphItem {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            glyph: GlyphItem.InfoMark
            color: Theme.warning
        }
        AppText {
            Layout.fillWidth: true
            value: strip.notice.text
            role: TextRole.BodySmall
            color: Theme.primaryText
            wrapMode: Text.Wrap
        }
        TextButton {
            objectName: "home_retry_refresh_button"
            visible: strip.notice.retryShown
            text: strip.notice.retryLabel
            glyph: GlyphItem.Renew
            onClicked: strip.viewModel.retryRefresh()
        }
        RowIconButton {
            objectName: "home_dismiss_notice_button"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            glyph: GlyphItem.Cross
            glyphColor: Theme.secondaryText
            toolTip: strip.notice.dismissTooltip
            onClicked: strip.viewModel.dismissNotice()
        }
    }
}
