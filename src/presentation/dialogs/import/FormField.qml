import QtQuick
import QtQuick.Templates as T
import Nimbral

// One labelled text field of a source dialog with its error line. The typed text always runs left to
// right (addresses, names and passwords alike, as typed); a masked field shows "•" per character and may
// carry an eye button, which stays usable while the field is disabled.
Column {
    id: root

    property string label
    // The control key of the text input itself.
    property string fieldKey
    property string placeholder
    property string error
    property alias text: field.text
    property bool masked: false
    property bool showEye: false
    property string eyeTooltip
    property string eyeKey
    property bool fieldEnabled: true
    property bool leftToRight: true
    readonly property alias input: field

    signal edited(string text)
    signal submitted()
    signal eyeToggled()

    spacing: 6

    AppText {
        width: parent.width
        visible: root.label.length > 0
        value: root.label
        role: TextRole.LabelLarge
        wrapMode: Text.Wrap
    }

    Rectangle {
        width: parent.width
        height: 44
        radius: 8
        color: root.fieldEnabled ? Theme.raised : Theme.surface
        border.width: field.activeFocus ? 1.6 : 1
        border.color: root.error.length > 0 ? Theme.error : (field.activeFocus ? Theme.accent : Theme.outline)
        LayoutMirroring.enabled: root.leftToRight ? false : L10n.isRtl
        LayoutMirroring.childrenInherit: true

        T.TextField {
            id: field
            objectName: root.fieldKey
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: eye.visible ? eye.left : parent.right
            anchors.rightMargin: eye.visible ? 4 : 12
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: contentHeight + topPadding + bottomPadding
            enabled: root.fieldEnabled
            horizontalAlignment: root.leftToRight ? TextInput.AlignLeft : (L10n.isRtl ? TextInput.AlignRight : TextInput.AlignLeft)
            echoMode: root.masked ? TextInput.Password : TextInput.Normal
            passwordCharacter: "\u2022"
            font: Theme.font(TextRole.BodyLarge, Display.textScale)
            color: root.fieldEnabled ? Theme.primaryText : Theme.muted
            selectionColor: Theme.selectionColor
            selectedTextColor: Theme.primaryText
            selectByMouse: true
            background: null
            cursorDelegate: Rectangle {
                width: 2
                color: Theme.selectionHandleColor
                visible: field.cursorVisible
            }
            onTextEdited: root.edited(text)
            onAccepted: root.submitted()
        }
        AppText {
            anchors.left: field.left
            anchors.right: field.right
            anchors.verticalCenter: parent.verticalCenter
            visible: field.length === 0 && field.preeditText.length === 0
            value: root.placeholder
            role: TextRole.BodyMedium
            color: Theme.muted
            elide: Text.ElideRight
        }
        IconButton {
            id: eye
            objectName: root.eyeKey
            visible: root.showEye
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.masked ? GlyphItem.Eye : GlyphItem.EyeOff
            glyphSize: 18
            padding: 6
            onClicked: root.eyeToggled()

            ThemeToolTip {
                visible: eye.hovered
                text: root.eyeTooltip
            }
        }
    }

    AppText {
        width: parent.width
        visible: root.error.length > 0
        value: root.error
        role: TextRole.BodySmall
        color: Theme.error
        wrapMode: Text.Wrap
    }
}
