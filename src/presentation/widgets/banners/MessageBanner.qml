import QtQuick
import QtQuick.Layouts
import Nimbral

// A full-width message banner tinted in its tone: icon, message, an optional Retry and dismiss.
Rectangle {
    id: banner

    property color tone: Theme.warning
    property int glyph: GlyphItem.None
    property string message
    property bool retryShown: false
    property bool retryOutlined: false
    property string retryLabel
    property bool dismissible: false

    signal retry()
    signal dismiss()

    implicitHeight: Math.max(44, row.implicitHeight + 12)
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(banner.tone.r, banner.tone.g, banner.tone.b, 0.45)
    }

    RowLayout {
        id: row

        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 10

        GlyphItem {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            glyph: banner.glyph
            color: banner.tone
        }
        AppText {
            objectName: banner.objectName + "_message"
            Layout.fillWidth: true
            value: banner.message
            role: TextRole.LabelMedium
            color: Theme.primaryText
            wrapMode: Text.Wrap
            // A server's message can run to a page; the banner stays a strip above the workspace.
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        Loader {
            active: banner.retryShown
            visible: active
            sourceComponent: banner.retryOutlined ? outlinedRetry : textRetry
        }
        TopBarIconButton {
            objectName: banner.objectName + "_dismiss_button"
            visible: banner.dismissible
            glyph: GlyphItem.Cross
            tint: Theme.secondaryText
            onClicked: banner.dismiss()
        }
    }

    Component {
        id: outlinedRetry

        OutlinedButton {
            objectName: banner.objectName + "_retry_button"
            implicitHeight: 34
            glyph: GlyphItem.Renew
            text: banner.retryLabel
            onClicked: banner.retry()
        }
    }
    Component {
        id: textRetry

        TextButton {
            objectName: banner.objectName + "_retry_button"
            implicitHeight: 34
            glyph: GlyphItem.Renew
            text: banner.retryLabel
            onClicked: banner.retry()
        }
    }
}
