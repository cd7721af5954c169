import QtQuick
import Nimbral

// The four-segment poster size control of the catalogue headers. `values` comes from the owner's view
// model (posterSizeSelectorValues): the current size's name, the glyph's tooltip and the segments.
Rectangle {
    id: root

    property string keyPrefix
    property var values: ({ currentName: "", glyphToolTip: "", segments: [] })

    // A click on a segment, also on the current one.
    signal changed(string sizeName)

    objectName: keyPrefix + "_poster_size_selector"
    implicitWidth: content.implicitWidth + 12
    implicitHeight: 40
    radius: 7
    color: Theme.raised
    border.width: 1
    border.color: Theme.hairline

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4

        Item {
            width: 24
            height: 32
            anchors.verticalCenter: parent.verticalCenter

            GlyphItem {
                anchors.centerIn: parent
                width: 16
                height: 16
                glyph: GlyphItem.PhotoSize
                color: Theme.secondaryText
            }
            HoverHandler { id: glyphHover }
            ThemeToolTip {
                visible: glyphHover.hovered
                delay: 250
                text: root.values.glyphToolTip
            }
        }

        Row {
            // The segments keep the order small to extra large in every language.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            Repeater {
                model: root.values.segments

                delegate: Item {
                    id: slot
                    required property var modelData
                    readonly property bool current: modelData.name === root.values.currentName
                    width: segment.width + 3
                    height: segment.height + 3

                    ThemeButton {
                        id: segment
                        objectName: root.keyPrefix + "_poster_size_" + slot.modelData.name
                        anchors.centerIn: parent
                        kind: ButtonKind.Icon
                        implicitWidth: Math.max(28, label.implicitWidth + 12)
                        implicitHeight: 30
                        padding: 0
                        onClicked: root.changed(slot.modelData.name)

                        background: Rectangle {
                            radius: 5
                            color: slot.current ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
                                                : (segment.hovered ? Theme.hover : "transparent")
                            border.width: slot.current || segment.visualFocus ? 1 : 0
                            border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.65)
                        }
                        contentItem: AppText {
                            id: label
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            value: slot.modelData.label
                            role: TextRole.TooltipLabel
                            font: Theme.fontAt(11.5, slot.current ? 700 : 500, Display.textScale)
                            color: slot.current ? Theme.accent : Theme.secondaryText
                        }

                        ThemeToolTip {
                            visible: segment.hovered
                            delay: 250
                            text: slot.modelData.toolTip
                        }
                    }
                }
            }
        }
    }
}
