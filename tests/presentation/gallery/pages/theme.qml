import QtQuick
import Nimbral

// Each button kind in each state, the text roles and shared styles, the controls, the brand marks, both
// badges and a QR tile.
GalleryFrame {
    id: page

    Row {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 28

        Column {
            width: 460
            spacing: 18

            Grid {
                columns: 4
                rowSpacing: 10
                columnSpacing: 10
                horizontalItemAlignment: Grid.AlignHCenter
                verticalItemAlignment: Grid.AlignVCenter

                Repeater {
                    model: [ButtonKind.Filled, ButtonKind.Outlined, ButtonKind.Raised, ButtonKind.Text,
                            ButtonKind.Icon]

                    delegate: Repeater {
                        id: kindRow
                        required property int modelData
                        model: [{ hover: false, focus: false, enabled: true },
                                { hover: true, focus: false, enabled: true },
                                { hover: false, focus: true, enabled: true },
                                { hover: false, focus: false, enabled: false }]

                        delegate: ThemeButton {
                            required property var modelData
                            kind: kindRow.modelData
                            text: kind === ButtonKind.Icon ? "" : page.fixture.primaryAction
                            glyph: kind === ButtonKind.Icon ? GlyphItem.Search : GlyphItem.None
                            hoverShown: modelData.hover
                            focusShown: modelData.focus
                            enabled: modelData.enabled
                        }
                    }
                }
            }

            Row {
                spacing: 24
                ThemeSwitch { checked: true; text: page.fixture.switchLabel }
                ThemeSwitch { checked: false }
                ThemeSwitch { checked: true; focusShown: true }
                ThemeSwitch { checked: true; enabled: false }
            }

            Row {
                spacing: 24
                ThemeSlider { width: 200; value: 0.4; anchors.bottom: parent.bottom }
                Item {
                    width: 200
                    height: 84
                    OutlinedButton {
                        id: tooltipOwner
                        anchors.bottom: parent.bottom
                        text: page.fixture.secondaryAction
                        ThemeToolTip { visible: true; delay: 0; text: page.fixture.tooltip }
                    }
                }
            }

            Row {
                spacing: 24
                SearchField { width: 218; text: page.fixture.searchText; clearToolTip: page.fixture.clearSearch }
                SearchField { width: 218; placeholder: page.fixture.searchPlaceholder }
            }

            Rectangle {
                width: 260
                height: 120
                color: Theme.surface
                radius: 8
                ListView {
                    id: list
                    anchors.fill: parent
                    anchors.margins: 8
                    clip: true
                    model: page.fixture.scrollLines
                    delegate: AppText {
                        required property string modelData
                        width: ListView.view.width - 12
                        value: modelData
                        role: TextRole.BodyMedium
                    }
                    ThemeScrollBar.vertical: ThemeScrollBar { }
                }
            }
        }

        Column {
            width: 400
            spacing: 4
            Repeater {
                model: page.fixture.textRoles
                delegate: Row {
                    required property var modelData
                    spacing: 8
                    AppText {
                        width: 130
                        anchors.baseline: sample.baseline
                        value: modelData.name
                        role: TextRole.LabelSmall
                        color: Theme.muted
                        elide: Text.ElideRight
                    }
                    AppText {
                        id: sample
                        width: 262
                        value: modelData.sample
                        role: modelData.role
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Column {
            spacing: 20

            Row {
                spacing: 16
                BrandMarkItem { size: 32; cornerRadius: 10; anchors.verticalCenter: parent.verticalCenter }
                BrandMarkItem { size: 50; cornerRadius: 10; anchors.verticalCenter: parent.verticalCenter }
                BrandMarkItem { size: 50; cornerRadius: 13; anchors.verticalCenter: parent.verticalCenter }
                BrandMarkItem { size: 52; cornerRadius: 13; anchors.verticalCenter: parent.verticalCenter }
            }
            BuildBadge { compact: true }
            BuildBadge { compact: false }
            QrMatrixItem { data: page.fixture.pairingAddress }
        }
    }
}
