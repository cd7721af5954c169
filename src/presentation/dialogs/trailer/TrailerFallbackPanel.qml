import QtQuick
import QtQuick.Controls
import Nimbral

// What takes the stage's place when the trailer cannot play there: the status's icon in its colour, the title
// and message, a note when the web view itself is missing, and the ways on (the browser, closing). Scrolls when
// the stage is too low for it.
Rectangle {
    id: panel

    required property TrailerDialogViewModel model

    color: "#070A0F"

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ThemeScrollBar {}

        Column {
            id: column
            width: Math.min(520, parent.width - 48)
            x: (parent.width - width) / 2
            y: Math.max(24, (parent.height - implicitHeight) / 2)
            spacing: 12

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 52
                height: 52
                radius: 26
                color: Qt.rgba(panel.model.panelColor.r, panel.model.panelColor.g, panel.model.panelColor.b, 0.14)
                border.width: 1
                border.color: Qt.rgba(panel.model.panelColor.r, panel.model.panelColor.g, panel.model.panelColor.b, 0.4)

                GlyphItem {
                    anchors.centerIn: parent
                    width: 26
                    height: 26
                    glyph: panel.model.panelGlyph
                    color: panel.model.panelColor
                }
            }
            AppText {
                objectName: "trailer_modal_panel_title"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                value: panel.model.panelTitle
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: "white"
            }
            AppText {
                objectName: "trailer_modal_panel_message"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                value: panel.model.panelMessage
                font.pixelSize: 14
                color: Theme.secondaryText
            }
            Rectangle {
                visible: panel.model.showsRuntimeGuide
                width: parent.width
                height: note.implicitHeight + 20
                radius: 8
                color: "#10FFFFFF"
                border.width: 1
                border.color: "#26FFFFFF"

                AppText {
                    id: note
                    x: 12
                    y: 10
                    width: parent.width - 24
                    wrapMode: Text.Wrap
                    value: panel.model.runtimeNote
                    role: TextRole.BodySmall
                    color: Theme.secondaryText
                }
            }
            Item { width: 1; height: 4 }
            Flow {
                id: buttons
                width: Math.min(parent.width, implicitButtonsWidth)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                // The row is centred as long as it fits; wrapped lines keep 10 px apart.
                readonly property real implicitButtonsWidth: {
                    let total = 0
                    for (let i = 0; i < children.length; ++i)
                        if (children[i].visible)
                            total += children[i].implicitWidth + (total > 0 ? spacing : 0)
                    return total
                }

                FilledButton {
                    objectName: "trailer_modal_open_browser_button"
                    visible: panel.model.showsPanelBrowserButton
                    text: panel.model.openInBrowserLabel
                    glyph: GlyphItem.OpenInNew
                    onClicked: panel.model.openInBrowser()
                }
                OutlinedButton {
                    objectName: "trailer_modal_fallback_close_button"
                    text: panel.model.closeLabel
                    glyph: GlyphItem.Cross
                    onClicked: panel.model.requestClose()
                }
            }
        }
    }
}
