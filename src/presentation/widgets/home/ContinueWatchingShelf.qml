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
        model: shelf.entries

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
        }
    }

    // Over the strip, a wheel moves it by the larger delta and still reaches the views around the shelf.
    MouseArea {
        anchors.fill: strip
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const delta = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0 ? wheel.pixelDelta : wheel.angleDelta
            // Offsets count from the list's start, which lies on the right in a right-to-left UI.
            const extent = Math.max(0, strip.contentWidth - strip.width)
            const fromLeft = strip.contentX - strip.originX
            const rtl = strip.effectiveLayoutDirection === Qt.RightToLeft
            const target = shelf.entries.wheelTarget(rtl ? extent - fromLeft : fromLeft, -delta.x, -delta.y, 0, extent)
            if (target >= 0)
                strip.contentX = strip.originX + (rtl ? extent - target : target)
            wheel.accepted = false
        }
    }
}
