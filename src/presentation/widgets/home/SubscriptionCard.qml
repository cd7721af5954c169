import QtQuick
import QtQuick.Layouts
import Nimbral

// The provider account's facts: status, expiry and connections, and the way to the account details.
Rectangle {
    id: card

    required property HomeDashboardViewModel viewModel
    readonly property homeSubscriptionState state: viewModel.subscription

    objectName: "home_iptv_subscription_card"
    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: "#141A26"
    border.width: 1
    border.color: Theme.hairline

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 16

        Row {
            spacing: 12

            Rectangle {
                width: 40
                height: 40
                radius: 10
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)

                GlyphItem {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    glyph: GlyphItem.Shield
                    color: Theme.accent
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: column.width - 52

                AppText {
                    width: parent.width
                    value: card.state.title
                    role: TextRole.SectionHeading
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                AppText {
                    width: parent.width
                    value: card.state.subtitle
                    role: TextRole.BodySmall
                    wrapMode: Text.Wrap
                }
            }
        }

        Flow {
            width: parent.width
            spacing: 28

            Repeater {
                model: [card.state.status, card.state.expiry, card.state.connections]

                delegate: Column {
                    required property var modelData
                    spacing: 4

                    AppText {
                        value: modelData.label
                        role: TextRole.LabelMedium
                    }
                    AppText {
                        value: modelData.value
                        role: TextRole.DashboardFigure
                        color: modelData.valueColor
                    }
                }
            }
            OutlinedButton {
                objectName: "home_iptv_account_details_button"
                height: 38
                text: card.state.detailsLabel
                glyph: GlyphItem.Shield
                onClicked: card.viewModel.openAccountDetails()
            }
        }
    }
}
