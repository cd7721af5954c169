import QtQuick
import QtQuick.Layouts
import Nimbral

// One resumable movie or episode: poster, heading, progress, and Resume, Start over and Remove.
Rectangle {
    id: card

    required property ContinueWatchingModel shelfModel
    required property string key
    required property string heading
    required property string subtitle
    required property string badge
    required property string summary
    required property real progress
    required property bool isEpisode
    required property string posterSource
    readonly property bool hovered: hover.hovered
    readonly property int animation: Theme.duration(140, Display.reduceMotion)

    objectName: "cw_card_" + key
    radius: 14
    clip: true
    color: hovered ? "#1B2332" : "#141A26"
    border.width: 1.2
    border.color: hovered ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.55)
                          : Qt.rgba(0x2E / 255, 0x3C / 255, 0x52 / 255, 0.85)

    Behavior on color {
        ColorAnimation { duration: card.animation; easing.type: Easing.OutCubic }
    }
    Behavior on border.color {
        ColorAnimation { duration: card.animation; easing.type: Easing.OutCubic }
    }
    Behavior on width {
        NumberAnimation { duration: card.animation; easing.type: Easing.OutCubic }
    }

    HoverHandler { id: hover }

    Item {
        id: posterArea
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 1.2
        width: Math.min(132, height * 2 / 3)

        PosterArtwork {
            id: poster
            anchors.fill: parent
            source: card.posterSource
            cacheWidth: 260
        }
        Rectangle {
            objectName: "cw_fallback_" + card.key
            anchors.fill: parent
            visible: !poster.imageShown
            color: Theme.canvas

            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: Theme.hairline
            }
            GlyphItem {
                objectName: "cw_fallback_icon_" + card.key
                anchors.centerIn: parent
                width: 34
                height: 34
                glyph: card.isEpisode ? GlyphItem.VideoCollection : GlyphItem.Film
                color: Theme.muted
            }
        }
        Rectangle {
            x: 8
            y: 8
            visible: card.badge.length > 0
            width: badgeText.implicitWidth + 12
            height: 22
            radius: 6
            color: Qt.rgba(0, 0, 0, 0.72)
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            AppText {
                id: badgeText
                anchors.centerIn: parent
                value: card.badge
                role: TextRole.CountCaption
                color: Theme.accent
            }
        }
    }

    ColumnLayout {
        anchors.left: posterArea.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.leftMargin: 14
        anchors.rightMargin: 12
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            AppText {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                value: card.heading
                ownDirection: true
                role: TextRole.CardTitle
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight

                HoverHandler { id: headingHover }
                ThemeToolTip {
                    visible: headingHover.hovered
                    delay: 350
                    text: card.heading
                }
            }
            RowIconButton {
                objectName: "cw_remove_" + card.key
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                Layout.alignment: Qt.AlignTop
                glyph: GlyphItem.Cross
                glyphColor: Theme.secondaryText
                toolTip: card.shelfModel.texts.removeTooltip
                onClicked: card.shelfModel.remove(card.key)
            }
        }
        AppText {
            Layout.fillWidth: true
            value: card.subtitle
            // An episode's line starts with the player's episode badge.
            ownDirection: card.badge.length === 0
            role: TextRole.BodySmall
            maximumLineCount: 1
            elide: Text.ElideRight

            HoverHandler { id: subtitleHover }
            ThemeToolTip {
                visible: subtitleHover.hovered && card.subtitle.length > 0
                delay: 450
                text: card.subtitle
            }
        }
        Item { Layout.fillHeight: true }
        // Clock times read left to right in every language: they come isolated, and the words around them run in
        // the UI's direction.
        AppText {
            Layout.fillWidth: true
            LayoutMirroring.enabled: false
            uiParagraph: true
            horizontalAlignment: L10n.isRtl ? Text.AlignRight : Text.AlignLeft
            value: card.summary
            role: TextRole.StageFigure
            color: Theme.accent
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Rectangle {
            objectName: "cw_progress_" + card.key
            Layout.fillWidth: true
            Layout.preferredHeight: 6
            radius: 3
            color: Theme.canvas

            Rectangle {
                anchors.left: parent.left
                width: parent.width * card.progress
                height: parent.height
                radius: 3
                color: Theme.accent
            }
        }
        Item { Layout.preferredHeight: 8 }
        // Resume keeps the width it asks for and takes what Start over leaves; Start over gives way when both
        // labels are long, its label shrinking a little before it is cut. Anchors rather than a row layout: a
        // layout drops a preferred width that follows its own width when that width settles during its
        // arrangement, as it does when a card comes after the pane is laid out.
        Item {
            id: buttonRow
            readonly property real gap: 8
            Layout.fillWidth: true
            Layout.preferredHeight: 40

            FilledButton {
                id: resume
                objectName: "cw_resume_" + card.key
                anchors.left: parent.left
                anchors.right: startOver.left
                anchors.rightMargin: buttonRow.gap
                height: parent.height
                text: card.shelfModel.texts.resume
                glyph: GlyphItem.PlayArrow
                onClicked: card.shelfModel.resume(card.key)
            }
            OutlinedButton {
                id: startOver
                objectName: "cw_restart_" + card.key
                anchors.right: parent.right
                width: Math.max(48, Math.min(implicitWidth, buttonRow.width - buttonRow.gap - resume.implicitWidth))
                height: parent.height
                labelMinimumScale: 0.8
                text: card.shelfModel.texts.startOver
                onClicked: card.shelfModel.startOver(card.key)

                ThemeToolTip {
                    visible: startOver.hovered
                    text: card.shelfModel.texts.restartTooltip
                }
            }
        }
    }
}
