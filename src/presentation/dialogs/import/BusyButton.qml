import QtQuick
import Nimbral

// A push button that shows a 14 px spinner in place of its glyph while its request runs.
ThemeButton {
    id: control

    readonly property bool styledPushButton: true
    property bool busy: false

    kind: ButtonKind.Filled

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            SearchProgressRing {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.busy
                width: 14
                height: 14
            }
            GlyphItem {
                anchors.verticalCenter: parent.verticalCenter
                visible: !control.busy && control.glyph !== GlyphItem.None
                width: control.glyphSize
                height: control.glyphSize
                glyph: control.glyph
                color: control.colors.foreground
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                value: control.text
                role: control.metrics.labelRole
                color: control.colors.foreground
            }
        }
    }
}
