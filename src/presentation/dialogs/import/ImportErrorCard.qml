import QtQuick
import Nimbral

// A failed request: the error icon, title and message, and Retry; an optional second action on the
// trailing side. The message may be a stranger's: it wraps within `maximumHeight` (and at most six lines), cut at its
// end beyond, so the card never pushes the dialog's header or buttons out of view.
Rectangle {
    id: card

    property real maximumHeight: Number.POSITIVE_INFINITY

    property string title
    property string message
    property string retryLabel
    property string retryKey
    property string extraLabel
    property string extraKey
    property bool showExtra: false

    signal retry()
    signal extra()

    width: parent ? parent.width : 400
    implicitHeight: column.implicitHeight + 28
    radius: 10
    color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.12)
    border.width: 1
    border.color: Theme.error

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10

        Item {
            width: parent.width
            implicitHeight: Math.max(mark.height, texts.implicitHeight)

            GlyphItem {
                id: mark
                anchors.left: parent.left
                width: 20
                height: 20
                glyph: GlyphItem.ErrorMark
                color: Theme.error
            }
            Column {
                id: texts
                anchors.left: mark.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                spacing: 4

                AppText {
                    id: titleText
                    width: parent.width
                    value: card.title
                    role: TextRole.LabelLarge
                    color: Theme.error
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "import_error_message"
                    width: parent.width
                    value: card.message
                    role: TextRole.BodySmall
                    wrapMode: Text.Wrap
                    // What the card's other parts leave of its room, in whole lines; one line at least.
                    maximumLineCount: Math.max(1, Math.min(6, Math.floor(
                        (card.maximumHeight - 28 - titleText.height - texts.spacing - column.spacing - actions.height)
                        / fixedLineHeight)))
                    elide: Text.ElideRight
                }
            }
        }
        Row {
            id: actions
            anchors.right: parent.right
            spacing: 8

            OutlinedButton {
                objectName: card.extraKey
                visible: card.showExtra
                text: card.extraLabel
                onClicked: card.extra()
            }
            OutlinedButton {
                objectName: card.retryKey
                text: card.retryLabel
                glyph: GlyphItem.Renew
                glyphSize: 16
                onClicked: card.retry()
            }
        }
    }
}
