import QtQuick
import Qt5Compat.GraphicalEffects
import Nimbral

// A failed stream: what went wrong, the automatic retry and the ways on, over a near-opaque scrim.
Rectangle {
    id: overlay

    required property var status
    required property StageStatusViewModel statusModel

    objectName: "stage_error_overlay"
    color: "#EB07090E"

    DropShadow {
        anchors.fill: card
        source: card
        radius: 24
        samples: 49
        verticalOffset: 8
        color: "#80000000"
    }

    Rectangle {
        id: card
        objectName: "stage_error_card"
        anchors.centerIn: parent
        width: Math.min(520, overlay.width - 48)
        height: column.implicitHeight + 40
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.55)

        Column {
            id: column
            x: 20
            y: 20
            width: card.width - 40
            spacing: 12

            Row {
                width: parent.width
                spacing: 10

                GlyphItem {
                    id: errorGlyph
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    glyph: GlyphItem.ErrorMark
                    color: Theme.error
                }
                AppText {
                    objectName: "stage_error_title"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - errorGlyph.width - parent.spacing
                    value: overlay.status.errorTitle
                    role: TextRole.TitleMedium
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
            AppText {
                objectName: "stage_error_message"
                width: parent.width
                value: overlay.status.errorMessage
                role: TextRole.BodyMedium
                color: Theme.secondaryText
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
            }
            Rectangle {
                objectName: "stage_error_details"
                visible: overlay.status.errorDetails.length > 0
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                width: parent.width
                height: details.implicitHeight + 16
                radius: 8
                color: Theme.canvas
                border.width: 1
                border.color: Theme.hairline

                AppText {
                    id: details
                    objectName: "stage_error_details_text"
                    x: 10
                    y: 8
                    width: parent.width - 20
                    value: overlay.status.errorDetails
                    role: TextRole.BodySmall
                    font.family: "DejaVu Sans Mono"
                    color: Theme.secondaryText
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                width: parent.width
                height: retryRow.implicitHeight + 16
                radius: 8
                color: Theme.raised
                border.width: 1
                border.color: Theme.hairline

                Row {
                    id: retryRow
                    x: 10
                    y: 8
                    width: parent.width - 20
                    spacing: 10

                    GlyphItem {
                        id: retryGlyph
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        glyph: overlay.status.retryCountdownRunning ? GlyphItem.Renew : GlyphItem.InfoMark
                        color: overlay.status.retryColor
                    }
                    AppText {
                        objectName: "stage_auto_retry_text"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - retryGlyph.width - retrySwitch.width - 2 * parent.spacing
                        value: overlay.status.retryText
                        role: TextRole.BodySmall
                        color: overlay.status.retryColor
                        wrapMode: Text.Wrap
                    }
                    ThemeSwitch {
                        id: retrySwitch
                        objectName: "stage_auto_retry_switch"
                        anchors.verticalCenter: parent.verticalCenter
                        checked: overlay.status.autoRetryEnabled
                        onToggled: overlay.statusModel.setAutoRetryEnabled(checked)
                    }
                }
            }
            Flow {
                width: parent.width
                spacing: 10

                FilledButton {
                    objectName: "stage_retry_now_button"
                    glyph: GlyphItem.Renew
                    text: overlay.status.retryNowLabel
                    onClicked: overlay.statusModel.retryNow()
                }
                OutlinedButton {
                    objectName: "stage_cancel_auto_retry_button"
                    visible: overlay.status.cancelAutoRetryLabel.length > 0
                    glyph: GlyphItem.Pause
                    text: overlay.status.cancelAutoRetryLabel
                    onClicked: overlay.statusModel.cancelAutoRetry()
                }
                OutlinedButton {
                    objectName: "stage_next_channel_button"
                    visible: overlay.status.nextChannelLabel.length > 0
                    glyph: GlyphItem.SkipNext
                    text: overlay.status.nextChannelLabel
                    onClicked: overlay.statusModel.nextChannel()
                }
                OutlinedButton {
                    objectName: "stage_error_back_button"
                    visible: overlay.status.backLabel.length > 0
                    glyph: GlyphItem.ArrowBack
                    glyphMirrored: L10n.isRtl
                    text: overlay.status.backLabel
                    onClicked: overlay.statusModel.backToLibrary()
                }
                TextButton {
                    objectName: "stage_dismiss_error_button"
                    text: overlay.status.dismissLabel
                    onClicked: overlay.statusModel.dismiss()
                }
            }
        }
    }
}
