import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The open-source licences over the settings window: the program's name and version, then each licence
// under its package's name. Escape, a press outside or the close button bring the window back.
T.Popup {
    id: dialog

    required property LicensesPageViewModel viewModel

    objectName: "open_source_licenses_page"
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 0
    width: parent ? Math.min(720, parent.width - 80) : 720
    height: parent ? Math.min(640, parent.height - 80) : 640
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    background: Item {
        DropShadow {
            anchors.fill: box
            source: box
            verticalOffset: 12
            radius: 28
            samples: 57
            color: Qt.rgba(0, 0, 0, 0.5)
        }
        Rectangle {
            id: box
            anchors.fill: parent
            radius: Theme.dialogRadius
            color: Theme.dialogBackground
            border.width: 1
            border.color: Theme.dialogBorder
        }
    }

    contentItem: FocusScope {
        focus: true
        LayoutMirroring.enabled: L10n.isRtl
        LayoutMirroring.childrenInherit: true

        Item {
            id: header
            x: 20
            width: parent.width - 40
            height: Math.max(heading.implicitHeight, closeButton.implicitHeight) + 32

            Column {
                id: heading
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                AppText {
                    width: parent.width
                    value: dialog.viewModel.title
                    role: TextRole.TitleMedium
                    wrapMode: Text.Wrap
                }
                Row {
                    spacing: 10
                    AppText {
                        value: dialog.viewModel.applicationName
                        role: TextRole.BodyMedium
                    }
                    AppText {
                        objectName: "licenses_app_version_text"
                        LayoutMirroring.enabled: false
                        value: dialog.viewModel.version
                        role: TextRole.BodySmall
                        color: Theme.secondaryText
                    }
                }
            }
            IconButton {
                id: closeButton
                objectName: "close_licenses_page_button"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: GlyphItem.Cross
                glyphSize: 20
                padding: 6
                onClicked: dialog.viewModel.close()

                ThemeToolTip {
                    visible: closeButton.hovered
                    text: dialog.viewModel.closeTooltip
                }
            }
        }
        Rectangle {
            id: divider
            anchors.top: header.bottom
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        Flickable {
            id: scroller
            objectName: "licenses_scroller"
            anchors.top: divider.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentHeight: entries.implicitHeight + 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: ThemeScrollBar { visible: scroller.contentHeight > scroller.height }

            Column {
                id: entries
                x: 20
                y: 20
                width: scroller.width - 40
                spacing: 20

                Repeater {
                    model: dialog.viewModel.licenses
                    Column {
                        required property var modelData
                        required property int index
                        objectName: "license_entry_" + index
                        width: entries.width
                        spacing: 8

                        AppText {
                            width: parent.width
                            value: parent.modelData.package
                            role: TextRole.TitleSmall
                            color: Theme.accent
                        }
                        AppText {
                            objectName: "license_details_" + parent.index
                            width: parent.width
                            visible: value !== ""
                            LayoutMirroring.enabled: false
                            value: parent.modelData.details
                            role: TextRole.BodySmall
                            color: Theme.primaryText
                        }
                        // Licence texts are English and keep their own line breaks.
                        AppText {
                            width: parent.width
                            LayoutMirroring.enabled: false
                            value: parent.modelData.text
                            role: TextRole.BodySmall
                            color: Theme.secondaryText
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
