import QtQuick
import QtQuick.Templates as T
import Nimbral

// A one-line search input with a leading search glyph and a clear button that shows while there is text.
FocusScope {
    id: root

    property alias text: field.text
    property string placeholder
    property string clearToolTip
    property real cornerRadius: 8
    property color idleBorderColor: Theme.outline
    property real focusBorderWidth: 1.6
    readonly property alias input: field

    signal accepted()
    signal cleared()

    implicitWidth: 260
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: Theme.raised
        border.width: field.activeFocus ? root.focusBorderWidth : 1
        border.color: field.activeFocus ? Theme.accent : root.idleBorderColor
    }

    // The input is one line high; a press anywhere on the field gives it focus.
    TapHandler {
        onTapped: field.forceActiveFocus()
    }

    GlyphItem {
        id: searchGlyph
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        glyph: GlyphItem.Search
        color: Theme.muted
    }

    T.TextField {
        id: field
        objectName: root.objectName.length > 0 ? root.objectName + "_input" : ""
        anchors.left: searchGlyph.right
        anchors.leftMargin: 8
        anchors.right: clearButton.visible ? clearButton.left : parent.right
        anchors.rightMargin: clearButton.visible ? 2 : 12
        // On the placeholder's baseline, so text in another script's font sits where Latin text does.
        anchors.baseline: placeholder.baseline
        implicitHeight: contentHeight + topPadding + bottomPadding
        focus: true
        font: Theme.font(TextRole.BodyLarge, Display.textScale)
        color: Theme.primaryText
        selectionColor: Theme.selectionColor
        selectedTextColor: Theme.primaryText
        cursorDelegate: Rectangle {
            width: 2
            color: Theme.selectionHandleColor
            visible: root.input.cursorVisible
        }
        onAccepted: root.accepted()
    }

    AppText {
        id: placeholder
        anchors.left: field.left
        anchors.right: field.right
        anchors.verticalCenter: parent.verticalCenter
        visible: field.length === 0 && field.preeditText.length === 0
        value: root.placeholder
        role: TextRole.BodyLarge
        color: Theme.muted
        elide: Text.ElideRight
    }

    IconButton {
        id: clearButton
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: field.length > 0
        padding: 6
        glyphSize: 16
        glyph: GlyphItem.Cross
        onClicked: {
            field.clear()
            field.forceActiveFocus()
            root.cleared()
        }

        ThemeToolTip {
            visible: clearButton.hovered && root.clearToolTip.length > 0
            text: root.clearToolTip
        }
    }
}
