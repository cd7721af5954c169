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
    // A stranger's text (a title, a name, a plot) runs in its own direction: its mark follows its first strong
    // letter, so a Latin title in a right-to-left UI is cut at its end. It still starts at the UI's start edge,
    // and still carries a mark, whose font lays out its line as the UI's other texts.
    property bool ownDirection: false
    readonly property real fixedLineHeight: Theme.lineHeight(role, Display.textScale)
    readonly property bool rightToLeftParagraph: ownDirection ? L10n.runsRightToLeft(value)
                                                              : LayoutMirroring.enabled || uiParagraph

    text: (L10n.isRtl ? (rightToLeftParagraph ? "\u200F" : "\u200E") : "") + value
    horizontalAlignment: ownDirection ? Text.AlignLeft : undefined
    textFormat: Text.PlainText
    font: Theme.font(role, Display.textScale)
    color: Theme.textColor(role)
    lineHeightMode: fixedLineHeight > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: fixedLineHeight > 0 ? fixedLineHeight : 1.0
}
