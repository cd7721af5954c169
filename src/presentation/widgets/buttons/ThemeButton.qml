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
    // A label too long for the button's room first shrinks down to this share of its size, then is cut.
    property real labelMinimumScale: 1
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
        // The width the glyph and the whole label ask for, whatever room the button gets.
        implicitWidth: Math.ceil(row.glyphRoom + (row.hasLabel ? row.labelWidth : 0))
        implicitHeight: row.implicitHeight

        Row {
            id: row
            readonly property bool hasLabel: control.text.length > 0
            // Measured apart from the label, which reports the width of what it still shows once it is cut; a
            // pixel over, so the label is never cut where it fits.
            readonly property real labelWidth: hasLabel ? Math.ceil(Theme.lineWidth(label.text, label.font)) + 1 : 0
            readonly property real glyphRoom: control.glyph !== GlyphItem.None ? control.glyphSize + (hasLabel ? spacing : 0) : 0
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
            // A button narrower than its label cuts the label at its end rather than letting it cross its edges.
            AppText {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                readonly property real room: Math.max(0, control.availableWidth - row.glyphRoom)
                width: Math.min(row.labelWidth, room)
                visible: row.hasLabel
                value: control.text
                role: control.metrics.labelRole
                color: control.labelColor
                maximumLineCount: 1
                elide: Text.ElideRight
                fontSizeMode: control.labelMinimumScale < 1 ? Text.HorizontalFit : Text.FixedSize
                minimumPixelSize: Math.max(1, Math.floor(font.pixelSize * control.labelMinimumScale))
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
