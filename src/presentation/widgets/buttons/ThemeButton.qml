import QtQuick
import QtQuick.Templates as T
import Nimbral

// The base of every button: colours from the theme's state tables, the focus ring drawn as the state's
// border, and Return or Enter activating it as Space does. Buttons take focus from the keyboard only.
T.AbstractButton {
    id: control

    readonly property bool themeButton: true
    property int kind: ButtonKind.Outlined
    property int glyph: GlyphItem.None
    property real glyphSize: 18
    // A glyph can carry a state of its own (a cyan "on"); the label keeps the state table's colour unless a
    // button is drawn in a state colour as a whole (a green "airing now").
    property color glyphColor: colors.foreground
    property color labelColor: colors.foreground
    // Direction glyphs (a back arrow) turn round in a right-to-left UI.
    property bool glyphMirrored: false
    // The state as drawn; a gallery or a menu can show a state that pointer and focus do not give.
    property bool hoverShown: hovered
    property bool focusShown: visualFocus
    readonly property controlColors colors: Theme.buttonColors(kind, hoverShown, focusShown, enabled)
    readonly property buttonMetrics metrics: Theme.buttonMetrics(kind)

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    leftPadding: metrics.paddingHorizontal
    rightPadding: metrics.paddingHorizontal
    topPadding: metrics.paddingVertical
    bottomPadding: metrics.paddingVertical
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    function activateFromKey(event) {
        event.accepted = true
        control.clicked()
    }
    Keys.onReturnPressed: event => activateFromKey(event)
    Keys.onEnterPressed: event => activateFromKey(event)

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            GlyphItem {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.glyph !== GlyphItem.None
                width: control.glyphSize
                height: control.glyphSize
                glyph: control.glyph
                color: control.glyphColor
                transform: Scale {
                    xScale: control.glyphMirrored ? -1 : 1
                    origin.x: control.glyphSize / 2
                }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.text.length > 0
                value: control.text
                role: control.metrics.labelRole
                color: control.labelColor
            }
        }
    }

    background: Rectangle {
        radius: control.metrics.radius
        color: control.colors.background
        border.color: control.colors.side
        border.width: control.colors.sideWidth
    }
}
