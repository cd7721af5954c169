import QtQuick
import Nimbral

// One control of the dashboard header: 40 high, its glyph in the accent colour (or a spinner while busy),
// and its tooltip when it has one.
OutlinedButton {
    id: control

    glyphColor: Theme.accent
    property bool busy: false
    property string toolTip
    // A trailing glyph after the label, such as the switcher's drop-down arrow.
    property int trailingGlyph: GlyphItem.None

    implicitHeight: 40
    topPadding: 0
    bottomPadding: 0
    leftPadding: 14
    rightPadding: 14

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            Item {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.glyph !== GlyphItem.None || control.busy
                width: 18
                height: 18

                GlyphItem {
                    anchors.fill: parent
                    visible: !control.busy
                    glyph: control.glyph
                    color: control.enabled ? control.glyphColor : control.colors.foreground
                }
                SearchProgressRing {
                    anchors.fill: parent
                    visible: control.busy
                }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                value: control.text
                role: control.metrics.labelRole
                color: control.colors.foreground
                maximumLineCount: 1
            }
            GlyphItem {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.trailingGlyph !== GlyphItem.None
                width: 18
                height: 18
                glyph: control.trailingGlyph
                color: control.colors.foreground
            }
        }
    }

    ThemeToolTip {
        visible: control.hovered && control.toolTip.length > 0
        text: control.toolTip
    }
}
