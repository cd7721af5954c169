import QtQuick
import QtQuick.Templates as T
import Nimbral

// The season drop-down: the selected season with a collection icon, and a menu of every season, the
// selected one checked. A choice goes to the page, which shows it once the controller has taken it.
T.ComboBox {
    id: control

    // What the drop-down is announced as.
    property string accessibleName
    // The season the page shows.
    property int shownIndex: 0
    signal seasonChosen(int index)

    objectName: "series_season_dropdown"
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    implicitHeight: 40
    // The chevron's room lies at the end of the box, which is its left side when mirrored.
    leftPadding: mirrored ? 36 : 12
    rightPadding: mirrored ? 12 : 36
    Accessible.name: accessibleName

    onActivated: index => {
        control.seasonChosen(index)
        // The choice took the index away from the page's binding: the page's value counts again.
        control.currentIndex = Qt.binding(() => control.shownIndex)
    }
    currentIndex: shownIndex
    // A new model (the labels of another language, new details) puts the box back on its first entry without
    // touching the binding, so the same season would not be shown again until another one is chosen.
    onModelChanged: currentIndex = Qt.binding(() => control.shownIndex)

    contentItem: Row {
        spacing: 8

        GlyphItem {
            objectName: "series_season_dropdown_icon"
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            glyph: GlyphItem.VideoCollection
            color: Theme.accent
        }
        AppText {
            objectName: "series_season_dropdown_label"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 260)
            value: control.displayText
            ownDirection: true
            role: TextRole.LabelLarge
            color: Theme.primaryText
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    indicator: GlyphItem {
        objectName: "series_season_dropdown_chevron"
        x: control.mirrored ? 10 : control.width - width - 10
        y: (control.height - height) / 2
        width: 18
        height: 18
        glyph: GlyphItem.ChevronDown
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
        readonly property bool selected: index === control.currentIndex

        objectName: "series_season_option_" + index
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitWidth: leftPadding + rightPadding + entryRow.implicitWidth
        implicitHeight: 40
        leftPadding: 12
        rightPadding: 12
        highlighted: control.highlightedIndex === index
        contentItem: Row {
            id: entryRow
            spacing: 8

            GlyphItem {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                glyph: entry.selected ? GlyphItem.Check : GlyphItem.Layers
                color: entry.selected ? Theme.accent : Theme.muted
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, entry.availableWidth - 26)
                value: entry.modelData
                ownDirection: true
                role: TextRole.BodyMedium
                color: entry.selected ? Theme.accent : Theme.primaryText
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        background: Rectangle { color: entry.highlighted || entry.hovered ? Theme.hover : "transparent" }
    }
    popup: T.Popup {
        objectName: "series_season_dropdown_popup"
        // Takes the keys while open; the focus goes back where it was when it closes.
        focus: true
        readonly property real menuWidth: Math.max(control.width, 280)
        x: control.mirrored ? control.width - menuWidth : 0
        y: control.height + 4
        width: menuWidth
        implicitHeight: Math.min(list.contentHeight + 8, 380)
        padding: 4
        contentItem: DropDownList {
            id: list
            comboBox: control
            ThemeScrollBar.vertical: ThemeScrollBar {}
        }
        background: Rectangle {
            radius: 8
            color: Theme.raised
            border.width: 1
            border.color: Theme.outline
        }
    }
}
