import QtQuick
import Nimbral

// One PIN field: digits only, at most eight, obscured with "•" unless shown; a floating label, a PIN icon and
// the show/hide button that flips every field of the dialog.
Item {
    id: field

    property string fieldKey
    property string label
    property string text
    property bool obscured: true
    property alias input: input

    // Each edit, with the text typed; answers the filtered text.
    property var filter: text => text
    signal submitted()
    signal toggleObscured()

    implicitHeight: 58
    height: implicitHeight

    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.topMargin: 8
        radius: 10
        color: Theme.surface
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Theme.accent : Theme.outline
    }
    Rectangle {
        anchors.left: parent.left
        anchors.leftMargin: 12
        width: labelText.implicitWidth + 8
        height: labelText.implicitHeight
        color: Theme.dialogBackground
        AppText {
            id: labelText
            x: 4
            value: field.label
            role: TextRole.LabelSmall
            color: input.activeFocus ? Theme.accent : Theme.secondaryText
        }
    }
    GlyphItem {
        id: icon
        anchors.left: frame.left
        anchors.leftMargin: 12
        anchors.verticalCenter: frame.verticalCenter
        width: 20
        height: 20
        glyph: GlyphItem.Keyboard
        color: Theme.secondaryText
    }
    // The slot follows the UI's direction; the digits inside it always run left to right.
    Item {
        id: inputSlot
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: eye.left
        anchors.rightMargin: 6
        anchors.verticalCenter: frame.verticalCenter
        height: input.implicitHeight

        TextInput {
            id: input
            objectName: field.fieldKey
            anchors.fill: parent
            // A stop of the dialog's Tab chain, before its own show/hide button.
            activeFocusOnTab: true
            horizontalAlignment: L10n.isRtl ? TextInput.AlignRight : TextInput.AlignLeft
            text: field.text
            echoMode: field.obscured ? TextInput.Password : TextInput.Normal
            passwordCharacter: "\u2022"
            passwordMaskDelay: 0
            inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            maximumLength: 8
            readonly property font baseFont: Theme.font(TextRole.TitleSmall, Display.textScale)
            font.family: baseFont.family
            font.pixelSize: baseFont.pixelSize
            font.weight: baseFont.weight
            font.letterSpacing: 4
            color: Theme.primaryText
            selectionColor: Theme.selectionColor
            clip: true
            LayoutMirroring.enabled: false
            onTextEdited: {
                const filtered = field.filter(text)
                if (filtered !== text) {
                    const cursor = Math.min(cursorPosition, filtered.length)
                    text = filtered
                    cursorPosition = cursor
                }
            }
            onAccepted: field.submitted()
        }
    }
    IconButton {
        id: eye
        objectName: field.fieldKey + "_visibility"
        anchors.right: frame.right
        anchors.rightMargin: 6
        anchors.verticalCenter: frame.verticalCenter
        glyph: field.obscured ? GlyphItem.Eye : GlyphItem.EyeOff
        glyphSize: 20
        padding: 6
        onClicked: field.toggleObscured()
    }
}
