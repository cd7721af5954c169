import QtQuick
import QtQuick.Controls
import Nimbral

// Eight sanitized facts about how the guide channel's schedule was found, in English in every language;
// the values can be selected and copied.
Rectangle {
    id: panel

    required property GuideDiagnosticsViewModel viewModel

    objectName: "tv_guide_diagnostics_panel"
    // English facts, laid out left to right in every language.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    visible: viewModel.shown
    implicitHeight: visible ? Math.min(content.implicitHeight + 16, viewModel.panelHeight(Window.height)) : 0
    color: Qt.rgba(Theme.canvas.r, Theme.canvas.g, Theme.canvas.b, 0.92)
    clip: true

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        ScrollBar.vertical: ThemeScrollBar {}

        Column {
            id: content
            width: parent.width
            spacing: 8

            Item {
                width: parent.width
                height: hideButton.implicitHeight

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    GlyphItem {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        glyph: GlyphItem.Analytics
                        color: Theme.accent
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        value: panel.viewModel.title
                        font: Theme.fontAt(12, 700, Display.textScale, 0.8)
                        color: Theme.accent
                    }
                }
                TextButton {
                    id: hideButton
                    objectName: "tv_guide_hide_diagnostics_button"
                    anchors.right: parent.right
                    text: panel.viewModel.hideLabel
                    glyph: GlyphItem.ChevronUp
                    glyphSize: 14
                    onClicked: panel.viewModel.hide()
                }
            }
            // 24 apart across and 8 between lines: Flow has one spacing, so each cell ends in the other 16 across
            // and the flow is 16 wider to hold the last one's.
            Flow {
                objectName: "tv_guide_diagnostics_fields"
                width: parent.width + 16
                spacing: 8

                Repeater {
                    model: panel.viewModel.fields

                    Item {
                        id: fieldCell
                        required property var modelData
                        width: fieldColumn.width + 16
                        height: fieldColumn.height

                        Column {
                            id: fieldColumn
                            readonly property var modelData: fieldCell.modelData
                            width: Math.max(260, Math.min(560, (content.width - 24) / 2))
                            spacing: 2

                            AppText {
                                width: parent.width
                                value: fieldColumn.modelData.label
                                role: TextRole.TooltipLabel
                                font: Theme.fontAt(11.5, 600, Display.textScale)
                                color: Theme.muted
                                elide: Text.ElideRight
                            }
                            TextEdit {
                                objectName: fieldColumn.modelData.key
                                width: parent.width
                                text: fieldColumn.modelData.value
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                // Sanitized facts read left to right in every language.
                                horizontalAlignment: TextEdit.AlignLeft
                                // Consolas is not on this platform; fontconfig's monospace stands in.
                                font.family: "monospace"
                                font.pixelSize: 12
                                color: Theme.secondaryText
                                selectionColor: Theme.selectionColor
                                selectedTextColor: Theme.primaryText
                                height: Math.min(implicitHeight, 2 * 17)
                                clip: true
                            }
                        }
                    }
                }
            }
        }
    }
}
