import QtQuick
import QtQuick.Templates as T
import Nimbral

// The themed drop-down over a list of labels: the chosen label on the raised fill, an optional glyph before
// it and the drop-down arrow at its end; its list on the raised surface, the chosen entry checked in the
// accent. The box is as wide as its widest label, so no choice is cut where the owner gives it that room.
// A choice is reported through `chosen` and shows once the owner's `shownIndex` follows.
T.ComboBox {
    id: control

    property int shownIndex: 0
    property int glyph: GlyphItem.None
    // A glyph that points along the line (lines aligned to the start) turns round in a right-to-left UI.
    property bool glyphMirrored: false
    readonly property real glyphRoom: glyph !== GlyphItem.None ? 18 + 8 : 0
    readonly property real widestLabel: measures.implicitWidth
    signal chosen(int index)

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    // The arrow's room lies at the end of the box, which is its left side when mirrored.
    leftPadding: mirrored ? 36 : 12
    rightPadding: mirrored ? 12 : 36
    implicitWidth: leftPadding + rightPadding + glyphRoom + Math.ceil(widestLabel)
    implicitHeight: 40

    currentIndex: shownIndex
    onActivated: index => {
        control.chosen(index)
        // The choice took the index away from the owner's binding: the owner's value counts again.
        control.currentIndex = Qt.binding(() => control.shownIndex)
    }
    // A new model (the labels of another language) puts the box back on its first entry without touching the
    // binding, so the chosen entry would not show again until another one is chosen.
    onModelChanged: currentIndex = Qt.binding(() => control.shownIndex)

    // Every label laid out as the box lays it out, never drawn: the widest decides the box's width.
    Column {
        id: measures
        opacity: 0
        enabled: false
        Accessible.ignored: true

        Repeater {
            model: control.model
            AppText {
                required property string modelData
                value: modelData
                role: TextRole.BodyMedium
                maximumLineCount: 1
            }
        }
    }

    contentItem: Item {
        Row {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 8

            GlyphItem {
                objectName: control.objectName + "_icon"
                anchors.verticalCenter: parent.verticalCenter
                visible: control.glyph !== GlyphItem.None
                width: 18
                height: 18
                glyph: control.glyph
                color: Theme.accent
                transform: Scale {
                    xScale: control.glyphMirrored && control.mirrored ? -1 : 1
                    origin.x: 9
                }
            }
            AppText {
                objectName: control.objectName + "_label"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, control.availableWidth - control.glyphRoom))
                value: control.displayText
                role: TextRole.BodyMedium
                color: Theme.primaryText
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
    indicator: GlyphItem {
        objectName: control.objectName + "_arrow"
        x: control.mirrored ? 8 : control.width - width - 8
        y: (control.height - height) / 2
        width: 20
        height: 20
        glyph: GlyphItem.ArrowDropDown
        color: Theme.secondaryText
    }
    background: Rectangle {
        radius: 8
        color: control.hovered ? Theme.hover : Theme.raised
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.accent : Theme.outline
    }
    delegate: T.ItemDelegate {
        id: entry

        required property int index
        required property string modelData
        readonly property bool isChosen: index === control.currentIndex

        objectName: control.objectName + "_option_" + index
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 40
        leftPadding: 12
        rightPadding: 12
        hoverEnabled: true
        highlighted: control.highlightedIndex === index
        contentItem: Row {
            spacing: 8

            GlyphItem {
                objectName: entry.objectName + "_check"
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                glyph: entry.isChosen ? GlyphItem.Check : GlyphItem.None
                color: Theme.accent
            }
            AppText {
                objectName: entry.objectName + "_label"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, entry.availableWidth - 26))
                value: entry.modelData
                role: TextRole.BodyMedium
                color: entry.isChosen ? Theme.accent : Theme.primaryText
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        background: Rectangle {
            radius: 6
            color: entry.highlighted || entry.hovered ? Theme.hover : "transparent"
        }
    }
    popup: T.Popup {
        objectName: control.objectName + "_popup"
        // Takes the keys while open; the focus goes back where it was when it closes.
        focus: true
        // Wide enough for every entry with its check, and lined up with the box's start edge.
        readonly property real menuWidth: Math.max(control.width, Math.ceil(control.widestLabel) + 26 + 24 + 8)
        x: control.mirrored ? control.width - menuWidth : 0
        y: control.height + 4
        width: menuWidth
        implicitHeight: Math.min(list.contentHeight + 8, 380)
        padding: 4

        contentItem: DropDownList {
            id: list
            objectName: control.objectName + "_list"
            // The popup lives in the window's overlay, outside the mirrored page.
            LayoutMirroring.enabled: control.mirrored
            LayoutMirroring.childrenInherit: true
            comboBox: control
            ThemeScrollBar.vertical: ThemeScrollBar {}
        }
        background: Rectangle {
            objectName: control.objectName + "_popup_surface"
            radius: 8
            color: Theme.raised
            border.width: 1
            border.color: Theme.outline
        }
    }
}
