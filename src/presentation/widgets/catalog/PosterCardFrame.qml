import QtQuick
import QtQuick.Templates as T
import Nimbral

// What the movie and series cards share: the poster with its star, badges and resume bar, the text area,
// the outline and shadow, hover and focus, and opening on a click, Enter, NumpadEnter, Space or the
// accessible press. The overlay's buttons go in as children. Every value comes from the grid's model and
// view model; a card given to another item forgets its hover and the previous item's poster.
T.Control {
    id: card

    required property int itemIndex
    required property string itemId
    required property string title
    required property string subtitle
    required property string posterSource
    required property string monogram
    required property bool isFavorite
    required property real progress
    required property bool isActive
    required property string year
    required property string ratingBadge
    required property string episodeBadge

    required property CatalogPaneViewModel viewModel
    property real tileWidth: 0
    property real tileHeight: 0
    property real labelHeight: 0
    property int cacheWidth: 300
    property bool deferring: false
    property string starKey
    // The canvas behind the grid, which rounds the poster's top corners.
    property color backdrop: Theme.canvas
    default property alias overlayContent: overlay.data

    signal open()
    signal toggleFavorite()
    // An arrow key: the grid moves the focus on and accepts the event when it did.
    signal arrowPressed(var event)

    property bool hoverFlag: false
    // Lit by the pointer or by the keyboard's focus: the focus a closing menu or dialog hands back to the card
    // it had left is no visit of the user's, so the card stays dark under a pointer that is elsewhere.
    readonly property bool lit: hoverFlag || visualFocus
    readonly property posterCardLook look: viewModel.cardLook
    readonly property posterCardMarks marks: viewModel.cardMarks(isFavorite, lit, isActive,
                                                                     card.episodeBadge.length > 0)
    readonly property real posterHeight: Math.max(0, tileHeight - labelHeight)
    readonly property int transition: Theme.duration(look.transitionMs, Display.reduceMotion)


    width: tileWidth
    height: tileHeight
    focusPolicy: Qt.TabFocus
    hoverEnabled: false
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.focusable: true
    Accessible.onPressAction: card.open()

    // Key-down only: the key-up that follows passes on.
    Keys.onPressed: event => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            card.open()
        } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Right || event.key === Qt.Key_Up
                   || event.key === Qt.Key_Down) {
            card.arrowPressed(event)
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: {
            if (card.hoverFlag !== hovered)
                card.hoverFlag = hovered
        }
    }

    BorderImage {
        anchors.fill: parent
        anchors.margins: -40
        anchors.topMargin: -34
        anchors.bottomMargin: -46
        source: "qrc:/assets/images/card_shadow.png"
        border { left: 56; top: 56; right: 56; bottom: 56 }
        opacity: card.lit ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: card.transition; easing.type: Easing.OutCubic } }
    }

    Rectangle {
        anchors.fill: parent
        radius: card.look.cornerRadius
        color: card.lit ? Theme.raised : Theme.surface
        Behavior on color { ColorAnimation { duration: card.transition; easing.type: Easing.OutCubic } }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: card.open()
    }

    Item {
        id: posterArea
        width: card.width
        height: card.posterHeight

        PosterArtwork {
            id: poster
            objectName: "poster_card_artwork"
            anchors.fill: parent
            source: card.posterSource
            monogram: card.monogram
            title: card.title
            subtitle: card.subtitle
            cacheWidth: card.cacheWidth
            deferring: card.deferring
            dropOnChange: true
        }

        ThemeButton {
            id: star
            objectName: card.starKey
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 8
            visible: card.marks.starShown
            kind: ButtonKind.Icon
            focusPolicy: Qt.NoFocus
            leftPadding: 5
            rightPadding: 5
            topPadding: 5
            bottomPadding: 5
            implicitWidth: card.look.favoriteIconSize + 10
            implicitHeight: implicitWidth
            onClicked: card.toggleFavorite()
            contentItem: GlyphItem {
                glyph: card.marks.starFilled ? GlyphItem.StarFilled : GlyphItem.Star
                color: card.marks.starFilled ? Theme.warning : Theme.primaryText
            }
            background: Rectangle {
                radius: 6
                color: "#8C000000"
            }
        }

        // Where the star would be.
        PosterCardBadge {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 8
            visible: card.marks.episodeBadgeShown
            text: card.episodeBadge
            textKey: "poster_card_episode_text"
            ink: Theme.accent
            fontSize: card.look.ratingFontSize
            paddingHorizontal: card.look.badgeHorizontal
            paddingVertical: card.look.badgeVertical
        }

        PosterCardBadge {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            visible: card.ratingBadge.length > 0
            text: card.ratingBadge
            textKey: "poster_card_rating_text"
            ink: Theme.warning
            fontSize: card.look.ratingFontSize
            paddingHorizontal: card.look.badgeHorizontal
            paddingVertical: card.look.badgeVertical
        }

        // Fills from the left in every language.
        Rectangle {
            objectName: "poster_card_progress_track"
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 4
            visible: card.progress >= 0
            color: "#99000000"

            Rectangle {
                objectName: "poster_card_progress_fill"
                anchors.left: parent.left
                width: parent.width * Math.max(0, Math.min(1, card.progress))
                height: parent.height
                color: Theme.accent
            }
        }

        // Over everything else on the poster; its buttons handle their own clicks.
        Rectangle {
            id: overlay
            objectName: "poster_card_overlay"
            anchors.fill: parent
            color: "#8C05080D"
            visible: card.marks.overlayShown
        }
    }

    Item {
        id: textArea
        y: card.posterHeight
        width: card.width
        height: card.labelHeight

        AppText {
            id: titleText
            objectName: "poster_card_title"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: card.look.insetHorizontal
            anchors.rightMargin: card.look.insetHorizontal
            anchors.topMargin: card.look.insetVertical
            // Lines that would reach the meta row give way to the ellipsis.
            height: Math.max(0, meta.y - y - 2)
            value: card.title
            ownDirection: true
            role: TextRole.CardTitle
            font: Theme.fontAt(card.look.titleFontSize, 600, Display.textScale)
            color: Theme.primaryText
            // A multiple of the font's own spacing: a fixed height let the lines of a right-to-left title
            // overlap.
            lineHeightMode: Text.ProportionalHeight
            lineHeight: card.look.titleLineHeight * Display.textScale / Math.max(1, titleMetrics.lineSpacing)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight

            FontMetrics {
                id: titleMetrics
                font: titleText.font
            }
            HoverHandler { id: titleHover }
            Loader {
                active: titleHover.hovered
                sourceComponent: Component {
                    ThemeToolTip {
                        parent: titleText
                        delay: card.look.titleToolTipDelay
                        text: card.title
                        Component.onCompleted: visible = true
                    }
                }
            }
        }

        Row {
            id: meta
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: card.look.insetHorizontal
            anchors.rightMargin: card.look.insetHorizontal
            anchors.bottomMargin: card.look.insetVertical

            AppText {
                id: yearText
                visible: card.year.length > 0
                value: card.year
                role: TextRole.BodySmall
                font: Theme.fontAt(card.look.metaFontSize, 600, Display.textScale)
                color: Theme.accent
            }
            AppText {
                id: separator
                visible: yearText.visible
                value: card.look.yearSeparator
                role: TextRole.BodySmall
                font: Theme.fontAt(card.look.metaFontSize, 400, Display.textScale)
                color: Theme.muted
            }
            AppText {
                objectName: "poster_card_subtitle"
                width: Math.max(0, meta.width - (yearText.visible ? yearText.implicitWidth + separator.implicitWidth : 0))
                value: card.subtitle
                ownDirection: true
                role: TextRole.BodySmall
                font: Theme.fontAt(card.look.metaFontSize, 400, Display.textScale)
                color: Theme.secondaryText
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }

    // Rounds the poster's corners: a ring in the colour behind the card whose inner edge is the outline,
    // cut to the card, so no layer effect runs in a grid's cell.
    Item {
        anchors.fill: parent
        clip: true

        Rectangle {
            readonly property real ring: Math.ceil(card.look.cornerRadius * 0.42) + 1
            x: -ring
            y: -ring
            width: parent.width + 2 * ring
            height: parent.height + 2 * ring
            radius: card.look.cornerRadius + ring
            color: "transparent"
            border.width: ring
            border.color: card.backdrop
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: card.look.cornerRadius
        color: "transparent"
        border.width: card.marks.outlined ? 1.5 : 1
        border.color: card.marks.outlined ? Theme.accent : Theme.hairline
        Behavior on border.width { NumberAnimation { duration: card.transition; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: card.transition; easing.type: Easing.OutCubic } }
    }

    // The pointer left with the item; a new item's poster replaces the old one at once (dropOnChange).
    onItemIdChanged: hoverFlag = false
}
