import QtQuick
import QtQuick.Layouts
import Nimbral

// The workspace of a clean installation or of a source being restored: a card of at most 620 px,
// centred on the canvas, that scrolls when the window is too small.
Rectangle {
    id: welcome

    required property WelcomeViewModel viewModel
    readonly property welcomeState cardState: viewModel.state

    objectName: "welcome_workspace"
    color: Theme.canvas

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Rectangle {
            id: card

            objectName: "welcome_card"
            width: Math.min(620, scroller.width - 48)
            height: content.implicitHeight + 56
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - height) / 2)
            radius: 16
            color: Theme.surface
            border.width: 1
            border.color: Theme.hairline

            ColumnLayout {
                id: content

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 28
                spacing: 18

                RowLayout {
                    spacing: 16
                    Layout.fillWidth: true

                    BrandMarkItem {
                        size: 50
                        cornerRadius: 10
                        Layout.preferredWidth: 50
                        Layout.preferredHeight: 50
                        Layout.alignment: Qt.AlignTop
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6

                        Flow {
                            Layout.fillWidth: true
                            spacing: 10

                            AppText {
                                objectName: "welcome_title"
                                width: Math.min(implicitWidth, parent.width)
                                value: welcome.cardState.title
                                role: TextRole.HeadlineLarge
                                wrapMode: Text.Wrap
                            }
                            BuildBadge {}
                        }
                        AppText {
                            objectName: "welcome_subtitle"
                            Layout.fillWidth: true
                            value: welcome.cardState.subtitle
                            role: TextRole.BodyMedium
                            color: Theme.secondaryText
                            wrapMode: Text.Wrap
                        }
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: Theme.hairline
                }

                Rectangle {
                    objectName: welcome.cardState.showRestoringPanel ? "restoring_saved_library_panel"
                              : welcome.cardState.restoreFailed ? "restore_failure_panel" : "welcome_import_panel"
                    visible: welcome.cardState.showRestoringPanel || welcome.cardState.showStepper
                             || welcome.cardState.restoreFailed
                    Layout.fillWidth: true
                    implicitHeight: panelContent.implicitHeight + 28
                    radius: 12
                    color: welcome.cardState.restoreFailed
                           ? Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.14) : Theme.accentTinted
                    border.width: 1
                    border.color: welcome.cardState.restoreFailed
                                  ? Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.45)
                                  : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.55)

                    Item {
                        id: panelContent

                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.margins: 14
                        implicitHeight: welcome.cardState.showRestoringPanel ? restoringRow.implicitHeight
                                      : welcome.cardState.restoreFailed ? failureRow.implicitHeight
                                      : stepper.implicitHeight

                        Row {
                            id: restoringRow

                            visible: welcome.cardState.showRestoringPanel
                            width: parent.width
                            spacing: 10

                            SearchProgressRing {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 16
                                height: 16
                                visible: restoringRow.visible
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 26
                                // English in every language, so it runs left to right, placed at the row's end.
                                LayoutMirroring.enabled: false
                                horizontalAlignment: L10n.isRtl ? Text.AlignRight : Text.AlignLeft
                                value: welcome.cardState.restoringPanelText
                                role: TextRole.LabelMedium
                                color: Theme.primaryText
                                wrapMode: Text.Wrap
                            }
                        }
                        Row {
                            id: failureRow

                            visible: welcome.cardState.restoreFailed
                            width: parent.width
                            spacing: 10

                            GlyphItem {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                glyph: GlyphItem.Warning
                                color: Theme.warning
                            }
                            AppText {
                                objectName: "restore_failure_reason"
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 30
                                // English with paths in every language, so it runs left to right, placed at the
                                // row's end.
                                LayoutMirroring.enabled: false
                                horizontalAlignment: L10n.isRtl ? Text.AlignRight : Text.AlignLeft
                                value: welcome.cardState.failureReason
                                role: TextRole.LabelMedium
                                color: Theme.primaryText
                                wrapMode: Text.Wrap
                            }
                        }
                        ImportPhaseStepper {
                            id: stepper

                            visible: welcome.cardState.showStepper
                            width: parent.width
                            values: welcome.cardState.showStepper ? welcome.cardState.stepper : ({ steps: [], detail: "" })
                            compact: false
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    FilledButton {
                        id: addXtream
                        objectName: "welcome_add_xtream_button"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 46
                        enabled: welcome.cardState.buttonsEnabled
                        glyph: GlyphItem.Server
                        text: welcome.cardState.addXtreamLabel
                        contentItem: WelcomeImportLabel {
                            glyph: addXtream.glyph
                            text: addXtream.text
                            glyphColor: Theme.primaryText
                        }
                        onClicked: welcome.viewModel.addXtream()
                    }
                    OutlinedButton {
                        id: addM3u
                        objectName: "welcome_add_m3u_button"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 46
                        enabled: welcome.cardState.buttonsEnabled
                        glyph: GlyphItem.FolderOpen
                        text: welcome.cardState.addM3uLabel
                        contentItem: WelcomeImportLabel {
                            glyph: addM3u.glyph
                            text: addM3u.text
                            glyphColor: Theme.accent
                        }
                        onClicked: welcome.viewModel.addM3u()
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    CompanionButton {
                        objectName: "welcome_account_device_button"
                        Layout.fillWidth: true
                        implicitHeight: 42
                        enabled: welcome.cardState.buttonsEnabled
                        glyph: GlyphItem.QrCode
                        text: welcome.cardState.accountDeviceLabel
                        labelMaxWidth: width - 60
                        onClicked: welcome.viewModel.openAccountDevice()
                    }
                    CompanionButton {
                        objectName: "welcome_reload_companion_button"
                        implicitHeight: 42
                        enabled: welcome.cardState.buttonsEnabled
                        glyph: GlyphItem.CloudSync
                        busy: welcome.cardState.companionSyncing
                        text: welcome.cardState.reloadLabel
                        onClicked: welcome.viewModel.reloadCompanion()
                    }
                }

                RowLayout {
                    visible: welcome.cardState.showRetry
                    Layout.fillWidth: true

                    Item { Layout.fillWidth: true }
                    OutlinedButton {
                        objectName: "welcome_retry_button"
                        glyph: GlyphItem.Renew
                        text: welcome.cardState.retryLabel
                        onClicked: welcome.viewModel.retry()
                    }
                }
            }
        }
    }
}
