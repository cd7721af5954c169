import QtQuick
import Qt5Compat.GraphicalEffects
import Nimbral

// A large card that opens a section: one focus stop, activated by a click, or by Enter or Space (key
// repeats included) while focused; hover or focus lights it up.
Item {
    id: card

    property homeCard content
    property int glyph: GlyphItem.None
    readonly property bool focused: activeFocus
    readonly property bool highlighted: hover.hovered || focused
    readonly property int animation: Theme.duration(140, Display.reduceMotion)
    signal activated()

    activeFocusOnTab: true
    implicitHeight: texts.y + texts.height + 20

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            card.activated()
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: card.activated()
    }

    DropShadow {
        anchors.fill: face
        source: face
        visible: card.highlighted
        verticalOffset: 8
        radius: 18
        samples: 37
        color: Qt.rgba(0, 0, 0, 0.45)
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 16
        color: card.highlighted ? "#1B2332" : "#141A26"
        border.width: card.focused ? 1.8 : 1.0
        border.color: card.highlighted ? Theme.accent : Theme.hairline

        Behavior on color {
            ColorAnimation { duration: card.animation; easing.type: Easing.OutCubic }
        }
        Behavior on border.color {
            ColorAnimation { duration: card.animation; easing.type: Easing.OutCubic }
        }
    }

    Rectangle {
        id: iconBox
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 20
        width: 50
        height: 50
        radius: 12
        color: card.highlighted ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18) : Theme.raised
        Behavior on color {
            ColorAnimation { duration: card.animation; easing.type: Easing.OutCubic }
        }

        GlyphItem {
            anchors.centerIn: parent
            width: 26
            height: 26
            glyph: card.glyph
            color: Theme.accent
        }
    }
    GlyphItem {
        anchors.right: parent.right
        anchors.verticalCenter: iconBox.verticalCenter
        anchors.rightMargin: 20
        width: 22
        height: 22
        glyph: GlyphItem.ChevronForward
        color: card.highlighted ? Theme.accent : Theme.muted
        transform: Scale {
            xScale: card.LayoutMirroring.enabled ? -1 : 1
            origin.x: 11
        }
    }

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: iconBox.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 12
        spacing: 2

        AppText {
            width: parent.width
            value: card.content.title
            role: TextRole.CardTitle
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Row {
            spacing: 8

            AppText {
                id: countText
                objectName: "home_card_count"
                value: card.content.count
                role: TextRole.HeroTitle
            }
            AppText {
                anchors.baseline: countText.baseline
                value: card.content.unit
                role: TextRole.BodySmall
            }
        }
        AppText {
            width: parent.width
            value: card.content.summary
            role: TextRole.BodySmall
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
