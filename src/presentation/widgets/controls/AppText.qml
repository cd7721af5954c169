import QtQuick
import Nimbral

// The one display-text component. The value is shown with a direction mark in a right-to-left UI, so a
// text that starts with Latin letters or digits still runs in the UI's direction; inside a left-to-right
// island the mark is the left-to-right one.
Text {
    id: root

    property string value
    property int role: TextRole.BodyMedium
    // A sentence in the UI's language inside a left-to-right island keeps the UI's paragraph direction, so
    // its punctuation stays at its end.
    property bool uiParagraph: false
    // A stranger's text (a title, a name, a plot) runs in its own direction, so a Latin title in a
    // right-to-left UI is cut at its end. It needs no mark for that, and it still starts at the UI's start edge.
    property bool ownDirection: false
    readonly property real fixedLineHeight: Theme.lineHeight(role, Display.textScale)
    readonly property bool rightToLeftParagraph: LayoutMirroring.enabled || uiParagraph
    // Qt stands a line on the tallest ascent among the fonts it draws with, and the fallback font of an
    // Arabic letter or of a direction mark reaches far higher than the theme's font: in a line of fixed
    // height that moves the letters down, below the middle of the box that icons and neighbours line up
    // with. The drawing is lifted back onto the theme font's baseline by this much through the paddings (a view
    // that pads the text adds its own to them); the box keeps its size. The lift comes from the fonts of the
    // first line, not from where Qt stood it: a new text is laid out once, and again only when its lift
    // differs, never once more for each padding that the baseline read back would move.
    readonly property real baselineLift: lineHeightMode === Text.FixedHeight
                                         ? Theme.firstLineDrop(text, font,
                                                               wrapMode === Text.NoWrap ? 0 : width - leftPadding - rightPadding,
                                                               wrapMode)
                                         : 0

    text: (L10n.isRtl && !ownDirection ? (rightToLeftParagraph ? "\u200F" : "\u200E") : "") + Theme.shownText(value)
    horizontalAlignment: ownDirection ? Text.AlignLeft : undefined
    textFormat: Text.PlainText
    font: Theme.font(role, Display.textScale)
    color: Theme.textColor(role)
    lineHeightMode: fixedLineHeight > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: fixedLineHeight > 0 ? fixedLineHeight : 1.0

    topPadding: -baselineLift
    bottomPadding: baselineLift
}
