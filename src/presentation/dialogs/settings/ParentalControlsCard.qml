import QtQuick
import Nimbral

// The parental card: the on/off switch and, while parental control is active, adult blocking, the session
// lock, Change PIN and the number of manual locks.
SettingsCard {
    id: card

    required property PlaybackPageViewModel viewModel
    readonly property var texts: viewModel.texts
    readonly property var state: viewModel.state

    objectName: "settings_parental_controls_card"
    border.color: state.parentalActive ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35) : Theme.hairline

    Item {
        width: parent.width
        implicitHeight: Math.max(heading.implicitHeight, enableSwitch.implicitHeight)
        height: implicitHeight

        GlyphItem {
            id: shield
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            glyph: card.state.parentalActive ? GlyphItem.ShieldFilled : GlyphItem.Shield
            color: card.state.parentalActive ? Theme.accent : Theme.secondaryText
        }
        SettingsCardTexts {
            id: heading
            anchors.left: shield.right
            anchors.leftMargin: 12
            anchors.right: enableSwitch.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            title: card.texts.parentalTitle
            subtitle: card.texts.parentalSubtitle
        }
        ThemeSwitch {
            id: enableSwitch
            objectName: "settings_parental_enable_switch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: card.state.parentalActive
            onToggled: {
                const next = checked
                checked = Qt.binding(() => card.state.parentalActive)
                card.viewModel.setParentalControl(next)
            }
        }
    }
    Column {
        visible: card.state.parentalActive
        width: parent.width
        topPadding: 12
        spacing: 12

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        Item {
            width: parent.width
            implicitHeight: Math.max(adult.implicitHeight, adultSwitch.implicitHeight)
            height: implicitHeight

            SettingsCardTexts {
                id: adult
                anchors.left: parent.left
                anchors.right: adultSwitch.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                titleRole: TextRole.CountCaption
                title: card.texts.adultTitle
                subtitle: card.texts.adultSubtitle
            }
            ThemeSwitch {
                id: adultSwitch
                objectName: "settings_parental_block_adult_switch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                checked: card.state.blockAdult
                onToggled: {
                    const next = checked
                    checked = Qt.binding(() => card.state.blockAdult)
                    card.viewModel.setBlockAdultCategories(next)
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 10

            OutlinedButton {
                objectName: "settings_parental_lock_now_button"
                visible: card.state.sessionUnlocked
                text: card.texts.lockNow
                glyph: GlyphItem.LockClosed
                onClicked: card.viewModel.lockSession()
            }
            OutlinedButton {
                objectName: "settings_parental_unlock_button"
                visible: !card.state.sessionUnlocked
                text: card.texts.unlock
                glyph: GlyphItem.LockOpen
                onClicked: card.viewModel.unlockSession()
            }
            OutlinedButton {
                objectName: "settings_parental_change_pin_button"
                text: card.texts.changePin
                glyph: GlyphItem.Keyboard
                onClicked: card.viewModel.changePin()
            }
            AppText {
                objectName: "settings_parental_lock_count"
                visible: card.state.lockCountText.length > 0
                height: 40
                verticalAlignment: Text.AlignVCenter
                value: card.state.lockCountText
                role: TextRole.LabelMedium
                color: Theme.accent
            }
        }
    }
}
