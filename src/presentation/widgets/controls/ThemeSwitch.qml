import QtQuick
import QtQuick.Templates as T
import Nimbral

// An on/off switch whose thumb carries a check when on and a cross when off.
T.Switch {
    id: control

    property bool hoverShown: hovered
    property bool focusShown: visualFocus
    readonly property controlColors colors: Theme.buttonColors(ButtonKind.Switch, hoverShown, focusShown, enabled,
                                                               false, checked)

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    spacing: 12
    implicitWidth: implicitIndicatorWidth + (text.length > 0 ? spacing + implicitContentWidth : 0)
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight)

    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.mirrored ? control.width - width : 0
        anchors.verticalCenter: parent.verticalCenter
        radius: height / 2
        color: control.colors.background
        border.color: control.colors.side
        border.width: control.colors.sideWidth

        Rectangle {
            id: thumb
            width: 24
            height: 24
            radius: 12
            anchors.verticalCenter: parent.verticalCenter
            x: (control.checked !== control.mirrored) ? parent.width - width - 4 : 4
            color: control.colors.thumb

            Behavior on x {
                NumberAnimation { duration: Theme.duration(120, thumb.Display.reduceMotion) }
            }

            GlyphItem {
                anchors.centerIn: parent
                width: control.checked ? 15 : 14
                height: width
                glyph: control.checked ? GlyphItem.Check : GlyphItem.Cross
                color: control.colors.foreground
            }
        }
    }

    contentItem: AppText {
        leftPadding: control.mirrored ? 0 : control.indicator.width + control.spacing
        rightPadding: control.mirrored ? control.indicator.width + control.spacing : 0
        verticalAlignment: Text.AlignVCenter
        value: control.text
        role: TextRole.BodyMedium
        color: control.enabled ? Theme.primaryText : Theme.muted
    }
}
