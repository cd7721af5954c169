import QtQuick
import QtQuick.Templates as T
import Nimbral

// A scroll bar whose thumb stays visible whenever the content can scroll, not only while it moves.
T.ScrollBar {
    id: control

    property bool hoverShown: hovered
    readonly property controlColors colors: Theme.buttonColors(ButtonKind.ScrollBar, hoverShown, false, enabled,
                                                               pressed)

    policy: T.ScrollBar.AlwaysOn
    hoverEnabled: true
    visible: size < 1.0
    minimumSize: 0.1
    padding: 2
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Rectangle {
        implicitWidth: Theme.scrollBarThickness
        implicitHeight: Theme.scrollBarThickness
        radius: Theme.scrollBarRadius
        color: control.colors.thumb
    }
}
