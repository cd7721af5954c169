import QtQuick
import QtQuick.Templates as T
import Nimbral

// The settings window's selectable chip. Selected: dark accent fill and an accent label; focused: an accent
// frame 1.8 wide and an accent label. Tab reaches it; a click, Enter or Space runs `tapped`.
T.AbstractButton {
    id: chip

    readonly property bool themeButton: true
    property string label
    property bool selected: false
    readonly property bool focused: activeFocus

    signal tapped()

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    leftPadding: 14
    rightPadding: 14
    topPadding: 6
    bottomPadding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    onClicked: tapped()
    Keys.onReturnPressed: event => { event.accepted = true; chip.clicked() }
    Keys.onEnterPressed: event => { event.accepted = true; chip.clicked() }

    contentItem: AppText {
        value: chip.label
        role: TextRole.LabelMedium
        font: Theme.fontAt(13, chip.selected ? 600 : 500, Display.textScale)
        lineHeight: Math.round(13 * (chip.selected ? 1.4 : 1.44) * Display.textScale * 100) / 100
        horizontalAlignment: Text.AlignHCenter
        color: chip.selected || chip.focused ? Theme.accent : Theme.secondaryText
    }
    background: Rectangle {
        objectName: "chip_frame"
        radius: 8
        color: chip.selected ? Theme.accentTinted : Theme.raised
        border.width: chip.focused ? 1.8 : 1
        border.color: chip.focused || chip.selected ? Theme.accent : Theme.hairline
        clip: true

        // The press ripple, kept inside the chip.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.accent
            opacity: chip.pressed ? 0.14 : chip.hovered ? 0.06 : 0
            Behavior on opacity { NumberAnimation { duration: Theme.duration(120, Display.reduceMotion) } }
        }
    }
}
