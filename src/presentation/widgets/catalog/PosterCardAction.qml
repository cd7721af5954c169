import QtQuick
import Nimbral

// A button over a poster card: a circle round its glyph, or a pill with the glyph and a label. It never
// takes keyboard focus (Enter on the card does its work) and handles its own clicks, so the card does not
// open under it. Its tooltip waits `toolTipDelay`.
ThemeButton {
    id: control

    property color fill: Theme.accent
    property color ink: Theme.onAccent
    property real circlePadding: 8
    property real maxWidth: 0
    property string label: ""
    property string toolTip: ""
    property int toolTipDelay: 250
    property real labelSize: 12
    property int labelWeight: 600
    readonly property bool pill: label.length > 0

    kind: ButtonKind.Icon
    focusPolicy: Qt.NoFocus
    leftPadding: pill ? 10 : circlePadding
    rightPadding: pill ? 10 : circlePadding
    topPadding: pill ? 8 : circlePadding
    bottomPadding: pill ? 8 : circlePadding
    implicitWidth: pill ? Math.min(maxWidth, implicitContentWidth + leftPadding + rightPadding)
                        : glyphSize + 2 * circlePadding
    implicitHeight: pill ? Math.max(36, implicitContentHeight + topPadding + bottomPadding) : implicitWidth
    Accessible.name: toolTip

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4.5

            GlyphItem {
                anchors.verticalCenter: parent.verticalCenter
                width: control.glyphSize
                height: control.glyphSize
                glyph: control.glyph
                color: control.ink
            }
            AppText {
                id: labelText
                anchors.verticalCenter: parent.verticalCenter
                visible: control.pill
                // Scaled down when the pill cannot widen further.
                width: Math.min(implicitWidth, Math.max(0, control.maxWidth - control.leftPadding
                                                            - control.rightPadding - control.glyphSize - row.spacing))
                value: control.label
                role: TextRole.LabelMedium
                font: Theme.fontAt(control.labelSize, control.labelWeight, Display.textScale)
                color: control.ink
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
            }
        }
    }

    background: Item {
        // Elevation: a soft disc a little below the button.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: face.radius
            color: "#55000000"
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: control.pill ? 20 : width / 2
            color: control.hovered ? Qt.lighter(control.fill, 1.12) : control.fill
        }
    }

    Loader {
        active: control.hovered && control.toolTip.length > 0
        sourceComponent: Component {
            ThemeToolTip {
                parent: control
                delay: control.toolTipDelay
                text: control.toolTip
                // Opened once the delay is set, so it counts.
                Component.onCompleted: visible = true
            }
        }
    }
}
