import QtQuick
import QtQuick.Templates as T
import Nimbral

// The continue-watching shelf: a heading with the number of entries over a horizontal strip of cards.
// Reused by every pane that shows resumable items: give it the pane's ContinueWatchingModel as `entries`
// and the heading as `title`. With no entries it takes no space. A vertical wheel over the strip moves
// it sideways.
Rectangle {
    id: shelf

    required property ContinueWatchingModel entries
    property string title

    objectName: "continue_watching_shelf"
    visible: entries.count > 0
    implicitHeight: visible ? 16 + heading.height + 14 + strip.height + 18 : 0
    color: "#10151E"

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: "#212B3B"
    }

    Item {
        id: heading
        x: 20
        y: 16
        width: parent.width - 40
        height: 28

        GlyphItem {
            id: historyGlyph
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            glyph: GlyphItem.History
            color: Theme.accent
        }
        AppText {
            anchors.left: historyGlyph.right
            anchors.right: countPill.left
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            value: shelf.title
            role: TextRole.SectionHeading
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Rectangle {
            id: countPill
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: countText.implicitWidth + 18
            height: 24
            radius: 12
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
            border.width: 1
            border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)

            AppText {
                id: countText
                objectName: "continue_watching_count"
                anchors.centerIn: parent
                value: shelf.entries.texts.count
                role: TextRole.CountCaption
                color: Theme.accent
            }
        }
    }

    ListView {
        id: strip
        objectName: "continue_watching_strip"
        x: 20
        y: heading.y + heading.height + 14
        width: parent.width - 40
        height: shelf.entries.stripHeight(Display.textScale)
        orientation: ListView.Horizontal
        spacing: 16
        clip: true
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        // No current card: the list would move back to it once laid out, over a restored offset.
        currentIndex: -1
        model: shelf.entries

        // Offsets count from the list's start, which lies on the right in a right-to-left UI. Read at the
        // moment: a binding on the content width may not have caught up yet inside its change handler.
        function extent() {
            return Math.max(0, contentWidth - width)
        }
        function offsetFromStart() {
            const fromLeft = contentX - originX
            return effectiveLayoutDirection === Qt.RightToLeft ? extent() - fromLeft : fromLeft
        }
        function moveTo(offset) {
            contentX = originX + (effectiveLayoutDirection === Qt.RightToLeft ? extent() - offset : offset)
        }

        // A pane drops the strip while a search hides the shelf; the new one opens where the old one was left.
        // The content width grows as cards are laid out, so the offset is put back until it fits or the user
        // moves the strip. Only the user's moves are kept: the entries empty card by card before the strip
        // goes, and each removal moves it too.
        property bool offsetSettled: false
        function restoreOffset() {
            if (offsetSettled || width <= 0 || count === 0)
                return
            moveTo(Math.min(shelf.entries.stripOffset, extent()))
            offsetSettled = extent() >= shelf.entries.stripOffset
        }
        function rememberOffset() {
            offsetSettled = true
            if (count > 0)
                shelf.entries.stripOffset = offsetFromStart()
        }
        onWidthChanged: restoreOffset()
        onContentWidthChanged: restoreOffset()
        onCountChanged: restoreOffset()
        onMovementStarted: offsetSettled = true
        onMovementEnded: rememberOffset()

        delegate: ContinueWatchingCard {
            width: shelf.entries.cardWidth(strip.width)
            height: strip.height
            shelfModel: shelf.entries
        }

        // Below the cards, in the frame's bottom margin, so it covers none of them.
        T.ScrollBar.horizontal: ThemeScrollBar {
            objectName: "continue_watching_scrollbar"
            parent: shelf
            x: strip.x
            y: strip.y + strip.height + 4
            width: strip.width
            policy: shelf.entries.count > 2 ? T.ScrollBar.AlwaysOn : T.ScrollBar.AsNeeded
            opacity: policy === T.ScrollBar.AlwaysOn || active ? 1 : 0
            onPressedChanged: {
                if (pressed)
                    strip.offsetSettled = true
                else
                    strip.rememberOffset()
            }
        }
    }

    // Over the strip, a wheel moves it by the larger delta and still reaches the views around the shelf.
    MouseArea {
        anchors.fill: strip
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const delta = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0 ? wheel.pixelDelta : wheel.angleDelta
            strip.offsetSettled = true
            const target = shelf.entries.wheelTarget(strip.offsetFromStart(), -delta.x, -delta.y, 0, strip.extent())
            if (target >= 0) {
                strip.moveTo(target)
                strip.rememberOffset()
            }
            wheel.accepted = false
        }
    }
}
