import QtQuick
import Qt5Compat.GraphicalEffects
import Nimbral

// One fixed sample of the poster size preview: artwork with its monogram and rating badge, then the title
// in up to two lines and the year and category.
Rectangle {
    id: card

    required property var sample
    required property var preview

    implicitHeight: artwork.height + info.implicitHeight + 16
    radius: preview.cornerRadius
    color: Theme.raised
    border.width: 1
    border.color: Theme.hairline
    clip: true

    Item {
        id: artwork
        width: parent.width
        height: card.preview.artworkHeight

        LinearGradient {
            anchors.fill: parent
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: Qt.rgba(card.sample.accent.r, card.sample.accent.g, card.sample.accent.b, 0.24)
                }
                GradientStop { position: 1; color: Theme.raised }
            }
        }
        AppText {
            anchors.centerIn: parent
            value: card.sample.monogram
            font: Theme.fontAt(card.preview.monogramFontSize, 600, Display.textScale)
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.0
            color: card.sample.accent
        }
        Rectangle {
            objectName: "poster_preview_rating_badge"
            anchors.top: parent.top
            anchors.topMargin: 6
            anchors.right: parent.right
            anchors.rightMargin: 6
            width: rating.implicitWidth + 10
            height: rating.implicitHeight + 4
            radius: 6
            color: Qt.rgba(0, 0, 0, 0.6)
            border.width: 1
            border.color: Qt.rgba(0.96, 0.62, 0.04, 0.55)

            AppText {
                id: rating
                anchors.centerIn: parent
                LayoutMirroring.enabled: false
                value: card.sample.rating
                font: Theme.fontAt(card.preview.ratingFontSize, 600, Display.textScale)
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.0
                color: Theme.warning
            }
        }
    }
    Column {
        id: info
        anchors.top: artwork.bottom
        anchors.topMargin: 8
        x: 8
        width: parent.width - 16
        spacing: 4

        AppText {
            id: titleText
            width: parent.width
            value: card.sample.title
            font: Theme.fontAt(card.preview.titleFontSize, 600, Display.textScale)
            // 1.2 times the size, as a factor of the font's own spacing, so a first line that carries a
            // direction mark is not drawn over the next.
            lineHeightMode: Text.ProportionalHeight
            lineHeight: card.preview.titleFontSize * 1.2 * Display.textScale / titleMetrics.lineSpacing

            FontMetrics {
                id: titleMetrics
                font: titleText.font
            }
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        AppText {
            width: parent.width
            value: card.sample.meta
            font: Theme.fontAt(card.preview.metaFontSize, 400, Display.textScale)
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.0
            color: Theme.secondaryText
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
