import QtQuick
import QtQuick.Templates as T
import Nimbral

// The diagnostics panel of the Advanced page: the report and log actions, the engine telemetry, the guide
// diagnosis and the redacted event log, newest entry first. Its facts are English and read left to right.
Column {
    id: panel

    required property AdvancedPageViewModel viewModel
    readonly property var texts: viewModel.texts
    readonly property var state: viewModel.state

    spacing: 14

    Flow {
        width: parent.width
        spacing: 10

        OutlinedButton {
            objectName: "advanced_copy_redacted_diagnostics_button"
            text: panel.texts.copyDiagnostics
            glyph: GlyphItem.Copy
            onClicked: panel.viewModel.copyRedactedDiagnostics()
        }
        OutlinedButton {
            objectName: "advanced_export_redacted_diagnostics_button"
            text: panel.texts.exportDiagnostics
            glyph: GlyphItem.Download
            onClicked: panel.viewModel.exportRedactedDiagnostics()
        }
        OutlinedButton {
            objectName: "advanced_clear_logs_button"
            text: panel.texts.clearLog
            glyph: GlyphItem.Delete
            onClicked: panel.viewModel.clearLog()
        }
    }
    AppText {
        width: parent.width
        value: panel.texts.telemetryHeading
        role: TextRole.LabelLarge
        color: Theme.accent
        wrapMode: Text.Wrap
    }
    Flow {
        width: parent.width
        spacing: 8
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Repeater {
            model: panel.state.telemetry

            Rectangle {
                required property var modelData
                width: chip.implicitWidth + 20
                height: chip.implicitHeight + 14
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.18)
                border.width: 1
                border.color: Theme.hairline

                Column {
                    id: chip
                    x: 10
                    y: 7
                    spacing: 2

                    AppText {
                        value: modelData.label
                        role: TextRole.LabelSmall
                        color: Theme.muted
                    }
                    Text {
                        text: modelData.value
                        textFormat: Text.PlainText
                        font.family: "DejaVu Sans Mono"
                        font.pixelSize: Math.round(12 * Display.textScale)
                        color: Theme.primaryText
                    }
                }
            }
        }
    }
    AppText {
        width: parent.width
        value: panel.texts.guideHeading
        role: TextRole.LabelLarge
        color: Theme.accent
        wrapMode: Text.Wrap
    }
    Rectangle {
        objectName: "settings_epg_diagnostics_panel"
        width: parent.width
        height: lines.implicitHeight + 24
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.18)
        border.width: 1
        border.color: Theme.hairline
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Column {
            id: lines
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 6

            Repeater {
                model: panel.state.guideLines

                Item {
                    id: line
                    required property var modelData
                    objectName: modelData.key
                    width: lines.width
                    height: Math.max(lineLabel.height, lineValue.y + lineValue.height)

                    AppText {
                        id: lineLabel
                        width: 150
                        value: line.modelData.label + ":"
                        role: TextRole.LabelMedium
                        color: Theme.muted
                        wrapMode: Text.Wrap
                    }
                    TextEdit {
                        id: lineValue
                        // The label's first line and the value's share their baseline in both fonts.
                        anchors.baseline: lineLabel.baseline
                        anchors.left: lineLabel.right
                        anchors.leftMargin: 8
                        anchors.right: parent.right
                        text: line.modelData.value
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        horizontalAlignment: TextEdit.AlignLeft
                        font.family: "DejaVu Sans Mono"
                        font.pixelSize: Math.round(12 * Display.textScale)
                        color: Theme.secondaryText
                        selectionColor: Theme.selectionColor
                        selectedTextColor: Theme.primaryText
                    }
                }
            }
        }
    }
    Item {
        width: parent.width
        height: Math.max(logHeader.implicitHeight, logNote.implicitHeight)

        AppText {
            id: logHeader
            anchors.left: parent.left
            anchors.right: logNote.left
            anchors.rightMargin: 12
            value: panel.state.logHeader
            role: TextRole.LabelLarge
            color: Theme.accent
            elide: Text.ElideRight
        }
        AppText {
            id: logNote
            anchors.right: parent.right
            value: panel.texts.logRedacted
            role: TextRole.LabelMedium
            color: Theme.success
        }
    }
    Rectangle {
        objectName: "advanced_log_box"
        width: parent.width
        height: 175
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.28)
        border.width: 1
        border.color: Theme.hairline
        clip: true
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        ListView {
            id: logList
            objectName: "advanced_log_list"
            visible: !panel.state.logEmpty
            anchors.fill: parent
            anchors.margins: 8
            model: panel.viewModel.logEntries
            reuseItems: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: ThemeScrollBar { visible: logList.contentHeight > logList.height }

            delegate: TextEdit {
                required property string line
                required property string level
                width: logList.width - 10
                text: line
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                horizontalAlignment: TextEdit.AlignLeft
                font.family: "DejaVu Sans Mono"
                font.pixelSize: Math.round(11 * Display.textScale)
                color: level === "error" ? Theme.error
                     : level === "warning" ? Theme.warning
                     : level === "info" ? Theme.secondaryText : Theme.muted
                selectionColor: Theme.selectionColor
                selectedTextColor: Theme.primaryText
            }
        }
        AppText {
            objectName: "advanced_log_empty"
            visible: panel.state.logEmpty
            anchors.centerIn: parent
            value: panel.texts.logEmpty
            role: TextRole.BodySmall
            color: Theme.muted
        }
    }
}
