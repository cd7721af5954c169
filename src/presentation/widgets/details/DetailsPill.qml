import QtQuick
import Nimbral

// A small rounded pill with an optional glyph. Its text runs left to right in every language.
Rectangle {
    id: root

    property string text
    property int glyph: GlyphItem.None
    property color tint: Theme.secondaryText
    property bool highlighted: false
    // The widest the pill may grow; a longer text is cut at its end.
    property real maximumWidth: Infinity
    // Everything on the line but the text: padding, glyph and the tag after the text, with their gaps.
    readonly property real fixedWidth: 20 + (glyphItem.visible ? glyphItem.width + content.spacing : 0)
                                       + (tagSlot.children.length > 0 ? 2 * content.spacing + 1 + tagSlot.implicitWidth : 0)

    implicitWidth: content.implicitWidth + 20
    implicitHeight: 28
    radius: 14
    color: highlighted ? Qt.rgba(tint.r, tint.g, tint.b, 0.14) : Qt.rgba(1, 1, 1, 0.06)
    border.width: 1
    border.color: highlighted ? Qt.rgba(tint.r, tint.g, tint.b, 0.4) : Qt.rgba(1, 1, 1, 0.12)

    Row {
        id: content
        objectName: "pill_content"
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        anchors.centerIn: parent
        spacing: 6

        GlyphItem {
            id: glyphItem
            anchors.verticalCenter: parent.verticalCenter
            visible: root.glyph !== GlyphItem.None
            width: 15
            height: 15
            glyph: root.glyph
            color: root.tint
        }
        AppText {
            objectName: "pill_text"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, root.maximumWidth - root.fixedWidth))
            value: root.text
            role: TextRole.LabelMedium
            color: root.tint
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Item {
            width: 1
            height: 1
            visible: tagSlot.children.length > 0
        }
        Row {
            id: tagSlot
        }
    }

    // Extra content after the text (the rating's source tag).
    default property alias extra: tagSlot.data
}
