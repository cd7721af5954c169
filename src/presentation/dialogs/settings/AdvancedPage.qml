import QtQuick
import Nimbral

// The Advanced page: the external player handoff, the cast-photo switch, the technical summary and the
// diagnostics switch with, while it is on, the diagnostics panel.
Column {
    id: page

    required property AdvancedPageViewModel viewModel
    readonly property var texts: viewModel.texts
    readonly property var state: viewModel.state

    spacing: 14

    SettingsSectionTitle {
        width: parent.width
        title: page.texts.title
        subtitle: page.texts.subtitle
    }
    SettingsCard {
        width: parent.width

        Column {
            width: parent.width
            spacing: 12

            AdvancedCardHeading {
                width: parent.width
                glyph: GlyphItem.OpenInNew
                title: page.texts.externalTitle
            }
            FilledButton {
                objectName: "diagnostics_copy_external_stream_button"
                // A column keeps its items at the left; the anchor follows the mirroring to the start edge.
                anchors.left: parent.left
                text: page.texts.stopAndCopy
                glyph: GlyphItem.Copy
                enabled: page.state.copyEnabled
                onClicked: page.viewModel.stopAndCopyStreamUrl()
            }
            // English while something plays, translated otherwise.
            AppText {
                objectName: "diagnostics_external_player_text"
                width: parent.width
                ownDirection: true
                value: page.state.externalPlayerText
                role: TextRole.BodySmall
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
            }
            Rectangle {
                objectName: "diagnostics_external_copy_warning"
                width: parent.width
                height: warningText.implicitHeight + 20
                radius: 8
                color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.12)
                border.width: 1
                border.color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.4)

                GlyphItem {
                    id: warningIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    glyph: GlyphItem.Warning
                    color: Theme.warning
                }
                AppText {
                    id: warningText
                    anchors.left: warningIcon.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    value: page.texts.externalWarning
                    role: TextRole.BodySmall
                    color: Theme.warning
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    SettingsCard {
        objectName: "advanced_experimental_imdb_cast_photos_section"
        width: parent.width
        border.color: page.state.castPhotosEnabled ? Theme.accent : Theme.hairline

        Item {
            width: parent.width
            implicitHeight: castTexts.implicitHeight
            height: implicitHeight

            Column {
                id: castTexts
                anchors.left: parent.left
                anchors.right: castSwitch.left
                anchors.rightMargin: 12
                spacing: 8

                AdvancedCardHeading {
                    width: parent.width
                    glyph: GlyphItem.Sparkle
                    glyphColor: page.state.castPhotosEnabled ? Theme.accent : Theme.muted
                    title: page.texts.castTitle
                    pill: page.texts.experimental
                }
                AppText {
                    width: parent.width
                    value: page.state.castPhotosDescription
                    role: TextRole.BodySmall
                    wrapMode: Text.Wrap
                }
                AppText {
                    width: parent.width
                    value: page.texts.castPrivacy
                    role: TextRole.BodySmall
                    color: Theme.muted
                    wrapMode: Text.Wrap
                }
            }
            ThemeSwitch {
                id: castSwitch
                objectName: "advanced_experimental_imdb_cast_photos_switch"
                anchors.right: parent.right
                anchors.top: parent.top
                checked: page.state.castPhotosEnabled
                onToggled: {
                    const next = checked
                    checked = Qt.binding(() => page.state.castPhotosEnabled)
                    page.viewModel.setCastPhotosEnabled(next)
                }
            }
        }
    }
    SettingsGroupCard {
        objectName: "advanced_technical_details_card"
        width: parent.width
        title: page.texts.technicalTitle
        subtitle: page.texts.technicalBody
        subtitleOwnDirection: true
    }
    SettingsCard {
        objectName: "advanced_diagnostics_section"
        width: parent.width
        border.color: page.state.diagnosticsEnabled ? Theme.accent : Theme.hairline

        Column {
            width: parent.width
            spacing: 14

            Item {
                width: parent.width
                implicitHeight: Math.max(diagnosticsTexts.implicitHeight, diagnosticsSwitch.implicitHeight)
                height: implicitHeight

                Column {
                    id: diagnosticsTexts
                    anchors.left: parent.left
                    anchors.right: diagnosticsSwitch.left
                    anchors.rightMargin: 12
                    spacing: 6

                    AdvancedCardHeading {
                        width: parent.width
                        glyph: GlyphItem.Speed
                        glyphColor: page.state.diagnosticsEnabled ? Theme.accent : Theme.muted
                        title: page.texts.diagnosticsTitle
                    }
                    AppText {
                        width: parent.width
                        ownDirection: true
                        value: page.texts.diagnosticsDescription
                        role: TextRole.BodySmall
                        wrapMode: Text.Wrap
                    }
                }
                ThemeSwitch {
                    id: diagnosticsSwitch
                    objectName: "advanced_diagnostics_enabled_switch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: page.state.diagnosticsEnabled
                    onToggled: {
                        const next = checked
                        checked = Qt.binding(() => page.state.diagnosticsEnabled)
                        page.viewModel.setDiagnosticsEnabled(next)
                    }
                }
            }
            Rectangle {
                visible: page.state.diagnosticsEnabled
                width: parent.width
                height: 1
                color: Theme.hairline
            }
            Loader {
                active: page.state.diagnosticsEnabled
                visible: active
                width: parent.width
                sourceComponent: DiagnosticsPanel {
                    viewModel: page.viewModel
                }
            }
        }
    }
}
