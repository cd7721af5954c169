import QtQuick
import Nimbral

// The banner over the top of the stage: back button, status pill, channel title, resolution and, in
// fullscreen, the way out. The video shows through its lower half.
Item {
    id: banner

    required property var status
    required property StageStatusViewModel statusModel

    objectName: "stage_top_banner"
    implicitHeight: 48

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#EB080B11" }
            GradientStop { position: 0.5; color: "#B8080B11" }
            GradientStop { position: 1.0; color: "#00000000" }
        }
    }

    Row {
        id: row
        objectName: "stage_banner_row"
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: parent.width - 32
        height: parent.height
        spacing: 10

        readonly property real fixedWidth: (back.visible ? back.width + spacing : 0)
                                            + (synthetic.visible ? synthetic.width + spacing : 0)
                                            + (resolution.visible ? resolution.width + spacing : 0)
                                            + (exitFullscreen.visible ? exitFullscreen.width + spacing : 0)

        OutlinedButton {
            id: back
            objectName: "stage_back_to_library_button"
            anchors.verticalCenter: parent.verticalCenter
            visible: banner.status.backLabel.length > 0
            glyph: GlyphItem.ArrowBack
            glyphMirrored: L10n.isRtl
            text: banner.status.backLabel
            topPadding: 6
            bottomPadding: 6
            background: Rectangle {
                radius: back.metrics.radius
                color: back.hovered || back.visualFocus ? back.colors.background
                                                        : Qt.rgba(Theme.raised.r, Theme.raised.g, Theme.raised.b, 0.85)
                border.width: back.colors.sideWidth
                border.color: back.colors.side
            }
            onClicked: banner.statusModel.backToLibrary()
        }
        StageStatusPill {
            id: pill
            objectName: "stage_status_pill"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, row.width - row.fixedWidth - 10 - 40))
            text: banner.status.pillText
            tone: banner.status.pillColor
        }
        Rectangle {
            id: synthetic
            anchors.verticalCenter: parent.verticalCenter
            visible: banner.status.syntheticLabel.length > 0
            width: Math.min(syntheticText.implicitWidth + 16, 200)
            height: 22
            radius: 6
            color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.16)
            border.width: 1
            border.color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.5)

            AppText {
                id: syntheticText
                anchors.centerIn: parent
                width: parent.width - 16
                value: banner.status.syntheticLabel
                role: TextRole.LabelSmall
                color: Theme.warning
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AppText {
            id: title
            objectName: "stage_banner_title"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, row.width - row.fixedWidth - pill.width - row.spacing)
            value: banner.status.bannerTitle
            role: TextRole.TitleSmall
            font.weight: Font.DemiBold
            style: Text.Raised
            styleColor: "#99000000"
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Rectangle {
            id: resolution
            objectName: "stage_resolution_badge"
            anchors.verticalCenter: parent.verticalCenter
            visible: banner.status.resolutionLabel.length > 0
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            width: Math.min(resolutionText.implicitWidth + 16, 220)
            height: 22
            radius: 6
            color: Qt.rgba(Theme.raised.r, Theme.raised.g, Theme.raised.b, 0.9)
            border.width: 1
            border.color: Theme.outline

            AppText {
                id: resolutionText
                objectName: "stage_resolution_text"
                anchors.centerIn: parent
                width: parent.width - 16
                value: banner.status.resolutionLabel
                role: TextRole.LabelSmall
                color: Theme.accent
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        IconButton {
            id: exitFullscreen
            objectName: "stage_exit_fullscreen_button"
            anchors.verticalCenter: parent.verticalCenter
            visible: banner.status.exitFullscreenTooltip.length > 0
            glyph: GlyphItem.FullscreenExit
            glyphSize: 20
            padding: 6
            onClicked: banner.statusModel.exitFullscreen()

            ThemeToolTip {
                visible: exitFullscreen.hovered
                text: banner.status.exitFullscreenTooltip
            }
        }
    }
}
