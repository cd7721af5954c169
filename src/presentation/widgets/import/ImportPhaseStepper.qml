import QtQuick
import Nimbral

// How far an import has come: five step pills that wrap onto further lines when narrow, and the progress
// text under them. `values` comes from the owner's view model (importPhaseStepperValues).
Column {
    id: root

    property var values: ({ steps: [], detail: "" })
    property bool compact: false
    readonly property bool hasDetail: root.values.detail !== undefined && root.values.detail !== ""

    objectName: "import_phase_stepper"
    spacing: 0

    Flow {
        id: pills
        width: root.width
        // Lines stay 6 apart; the wider gap between pills outside compact comes from each pill's slot.
        spacing: 6

        Repeater {
            model: root.values.steps

            delegate: Item {
                id: slot
                required property var modelData
                readonly property string stepState: modelData.state
                readonly property color tint: slot.stepState === "active" ? Theme.primaryText
                                            : slot.stepState === "done" ? Theme.success : Theme.muted

                objectName: "import_phase_step_" + modelData.name
                width: pill.width + (root.compact ? 0 : 2)
                height: pill.height

                Rectangle {
                    id: pill
                    width: row.implicitWidth + 2 * (root.compact ? 8 : 10)
                    height: row.implicitHeight + 2 * (root.compact ? 4 : 5)
                    radius: 6
                    border.width: 1
                    color: slot.stepState === "active" ? Theme.accentTinted
                         : slot.stepState === "done" ? Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.14)
                         : Theme.raised
                    border.color: slot.stepState === "active" ? Theme.accent
                                : slot.stepState === "done" ? Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.5)
                                : Theme.hairline

                    Row {
                        id: row
                        anchors.centerIn: parent
                        spacing: 6

                        Item {
                            width: 13
                            height: 13
                            anchors.verticalCenter: parent.verticalCenter

                            SearchProgressRing {
                                objectName: "import_phase_spinner"
                                anchors.centerIn: parent
                                width: 12
                                height: 12
                                lineWidth: 1.8
                                visible: slot.stepState === "active"
                            }
                            ImportStepIcon {
                                objectName: "import_phase_icon"
                                anchors.fill: parent
                                visible: slot.stepState !== "active"
                                step: slot.stepState === "done" ? "check" : slot.modelData.name
                                color: slot.tint
                            }
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            value: slot.modelData.label
                            role: slot.stepState === "pending" ? TextRole.StageFigure : TextRole.CountCaption
                            color: slot.tint
                        }
                    }
                }
            }
        }
    }

    Item {
        width: 1
        height: 8
        visible: root.hasDetail
    }

    AppText {
        objectName: "import_phase_detail"
        width: root.width
        visible: root.hasDetail
        value: root.hasDetail ? root.values.detail : ""
        role: TextRole.LabelMedium
        color: Theme.secondaryText
        wrapMode: Text.Wrap
    }
}
