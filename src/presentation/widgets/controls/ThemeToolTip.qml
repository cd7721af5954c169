import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

T.ToolTip {
    id: control

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 6
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    delay: 500
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: AppText {
        value: control.text
        role: TextRole.TooltipLabel
        wrapMode: Text.Wrap
    }

    background: Item {
        DropShadow {
            anchors.fill: box
            source: box
            verticalOffset: Theme.tooltipShadowOffset
            radius: Theme.tooltipShadowBlur
            samples: 2 * radius + 1
            color: Theme.tooltipShadowColor
        }
        Rectangle {
            id: box
            anchors.fill: parent
            radius: Theme.tooltipRadius
            color: Theme.tooltipBackground
            border.width: 1
            border.color: Theme.tooltipBorder
        }
    }
}
