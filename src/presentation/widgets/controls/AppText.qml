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
    readonly property real fixedLineHeight: Theme.lineHeight(role, Display.textScale)

    text: (L10n.isRtl ? (LayoutMirroring.enabled || uiParagraph ? "\u200F" : "\u200E") : "") + value
    textFormat: Text.PlainText
    font: Theme.font(role, Display.textScale)
    color: Theme.textColor(role)
    lineHeightMode: fixedLineHeight > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: fixedLineHeight > 0 ? fixedLineHeight : 1.0
}
