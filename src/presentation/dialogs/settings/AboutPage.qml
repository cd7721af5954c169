import QtQuick
import Nimbral

// The About page: identity, privacy, the keyboard shortcuts and the licences button. Version and keys
// texts stay left to right in every language.
Column {
    id: page

    required property AboutPageViewModel viewModel
    readonly property var texts: viewModel.texts

    spacing: 12

    SettingsSectionTitle {
        width: parent.width
        title: page.texts.title
        subtitle: page.texts.subtitle
    }
    Item { width: 1; height: 4 }
    Rectangle {
        objectName: "about_identity_card"
        width: parent.width
        implicitHeight: Math.max(mark.height, identity.implicitHeight) + 36
        height: implicitHeight
        radius: 12
        color: Theme.raised
        border.width: 1
        border.color: Theme.outline

        BrandMarkItem {
            id: mark
            anchors.left: parent.left
            anchors.leftMargin: 18
            y: 18
            width: 52
            height: 52
            size: 52
            cornerRadius: 13
        }
        Column {
            id: identity
            anchors.left: mark.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 18
            y: 18
            spacing: 4

            AppText {
                width: parent.width
                value: page.texts.displayName
                font: Theme.fontAt(20, 600, Display.textScale)
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.0
            }
            AppText {
                width: parent.width
                value: page.texts.displayName
                font: Theme.fontAt(14, 400, Display.textScale)
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.0
                color: Theme.secondaryText
            }
            Item { width: 1; height: 4 }
            Flow {
                width: parent.width
                spacing: 8

                Rectangle {
                    objectName: "about_app_version_text"
                    LayoutMirroring.enabled: false
                    width: Math.min(versionText.implicitWidth + 20, identity.width)
                    height: versionText.implicitHeight + 8
                    radius: height / 2
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
                    border.width: 1
                    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)

                    AppText {
                        id: versionText
                        anchors.centerIn: parent
                        LayoutMirroring.enabled: false
                        width: Math.min(implicitWidth, identity.width - 20)
                        value: page.texts.version
                        role: TextRole.LabelMedium
                        font: Theme.fontAt(12.5, 600, Display.textScale)
                        color: Theme.accent
                        elide: Text.ElideRight
                    }
                }
                SettingsPill {
                    label: page.texts.platform
                    tint: Theme.secondaryText
                }
            }
        }
    }
    SettingsCard {
        objectName: "about_privacy_card"
        width: parent.width

        AppText {
            width: parent.width
            value: page.texts.privacyTitle
            role: TextRole.TitleSmall
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 4 }
        // Fixed English lines, each starting with its bullet: read left to right in every language.
        AppText {
            width: parent.width
            LayoutMirroring.enabled: false
            horizontalAlignment: L10n.isRtl ? Text.AlignRight : Text.AlignLeft
            value: page.texts.privacyText
            role: TextRole.BodySmall
            wrapMode: Text.Wrap
        }
    }
    SettingsCard {
        objectName: "about_keyboard_shortcuts_card"
        width: parent.width

        Row {
            objectName: "about_keyboard_shortcuts_title"
            width: parent.width
            spacing: 10
            GlyphItem {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                glyph: GlyphItem.Keyboard
                color: Theme.accent
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                value: page.texts.shortcutsTitle
                role: TextRole.TitleSmall
            }
        }
        Item { width: 1; height: 12 }
        Flow {
            id: badges
            width: parent.width
            spacing: 10

            Repeater {
                model: page.viewModel.badges
                Rectangle {
                    id: badge
                    required property var modelData
                    required property int index
                    objectName: "about_shortcut_badge_" + index
                    width: Math.min(badgeRow.implicitWidth + 20, badges.width)
                    height: badgeRow.implicitHeight + 12
                    radius: 8
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.hairline

                    Flow {
                        id: badgeRow
                        x: 10
                        y: 6
                        width: Math.min(implicitWidthHint, badges.width - 20)
                        spacing: 8
                        readonly property real implicitWidthHint: keys.implicitWidth + label.implicitWidth + 8

                        AppText {
                            id: keys
                            objectName: "about_shortcut_keys_" + badge.index
                            LayoutMirroring.enabled: false
                            value: badge.modelData.keys
                            role: TextRole.LabelMedium
                            font: Theme.fontAt(12.5, 600, Display.textScale)
                            color: Theme.accent
                        }
                        AppText {
                            id: label
                            width: Math.min(implicitWidth, badges.width - 20)
                            value: badge.modelData.label
                            role: TextRole.BodySmall
                            color: Theme.secondaryText
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
    TextButton {
        objectName: "about_open_licenses_button"
        // A column keeps its items at the left; the anchor follows the mirroring to the start edge.
        anchors.left: parent.left
        text: page.texts.licensesButton
        glyph: GlyphItem.Document
        onClicked: page.viewModel.openLicenses()
    }
}
