import QtQuick
import Nimbral

// A round arrow of the cast row. The previous arrow points to the start and the next one to the end, so
// both turn round in a right-to-left UI. Disabled, it ignores presses and keys and dims its chevron.
IconButton {
    id: control

    property bool forward: false
    property string toolTip
    readonly property int shownGlyph: forward !== L10n.isRtl ? GlyphItem.ChevronForward : GlyphItem.ChevronBack

    implicitWidth: 28
    implicitHeight: 28
    padding: 0
    Accessible.name: toolTip

    contentItem: Item {
        GlyphItem {
            objectName: "cast_arrow_glyph"
            anchors.centerIn: parent
            width: 16
            height: 16
            glyph: control.shownGlyph
            color: !control.enabled ? Qt.rgba(Theme.muted.r, Theme.muted.g, Theme.muted.b, 0.45)
                                    : control.hovered || control.visualFocus ? Theme.primaryText : Theme.secondaryText
        }
    }

    background: Rectangle {
        radius: width / 2
        color: control.enabled && (control.hovered || control.visualFocus) ? Qt.rgba(1, 1, 1, 0.14)
                                                                            : Qt.rgba(1, 1, 1, 0.06)
        border.width: control.visualFocus ? 1.5 : 1
        border.color: control.visualFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    ThemeToolTip {
        visible: control.hovered && control.toolTip.length > 0
        text: control.toolTip
    }
}
