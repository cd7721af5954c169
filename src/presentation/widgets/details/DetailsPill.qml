import QtQuick
import Nimbral

// A small rounded pill with an optional glyph. Its text runs left to right in every language.
Rectangle {
    id: root

    property string text
    property int glyph: GlyphItem.None
    property color tint: Theme.secondaryText
    property bool highlighted: false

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
            value: root.text
            role: TextRole.LabelMedium
            color: root.tint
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
