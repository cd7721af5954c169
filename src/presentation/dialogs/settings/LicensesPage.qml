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
                    objectName: "licenses_app_identity"
                    // A column keeps its items at the left; the anchor follows the mirroring to the start edge.
                    anchors.left: parent.left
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
        ListView {
            id: scroller

            // Moves by a step of the view model's key table; Home and End go to the ends.
            function scrollByKey(key) {
                const step = dialog.viewModel.scrollStep(key, height, Theme.lineHeight(TextRole.BodySmall,
                                                                                       Display.textScale))
                if (step === 0)
                    return false
                // Rows far from the view have estimated heights: at an end the list lays out the rows there first.
                if (step === Number.POSITIVE_INFINITY)
                    positionViewAtEnd()
                else if (step === Number.NEGATIVE_INFINITY)
                    positionViewAtBeginning()
                const top = originY - topMargin
                const bottom = Math.max(top, originY + contentHeight + bottomMargin - height)
                contentY = Math.max(top, Math.min(bottom, isFinite(step) ? contentY + step : step > 0 ? bottom : top))
                return true
            }

            objectName: "licenses_scroller"
            anchors.top: divider.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            focus: true
            model: dialog.viewModel.paragraphs
            reuseItems: true
            cacheBuffer: 200
            topMargin: 20
            bottomMargin: 20
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: ThemeScrollBar {}
            Keys.onPressed: (event) => { event.accepted = scroller.scrollByKey(event.key) }

            delegate: Column {
                id: row

                required property int index
                required property bool heading
                required property string text
                required property string details
                required property int entry
                required property bool continued

                objectName: heading ? "license_entry_" + entry : "license_paragraph_" + index
                x: 20
                width: scroller.width - 40
                // Between two licences the gap is wider than between paragraphs; a paragraph's piece that goes on
                // from the row above follows it without one, as its next line would.
                topPadding: index === 0 || continued ? 0 : (heading ? 20 : 8)
                spacing: 8

                AppText {
                    width: parent.width
                    visible: row.heading
                    value: row.heading ? row.text : ""
                    role: TextRole.TitleSmall
                    color: Theme.accent
                }
                AppText {
                    objectName: "license_details_" + row.entry
                    width: parent.width
                    visible: row.heading && value !== ""
                    LayoutMirroring.enabled: false
                    horizontalAlignment: L10n.isRtl ? Text.AlignRight : Text.AlignLeft
                    value: row.details
                    role: TextRole.BodySmall
                    color: Theme.primaryText
                }
                // Licence texts are English and keep their own line breaks.
                AppText {
                    width: parent.width
                    visible: !row.heading
                    LayoutMirroring.enabled: false
                    value: row.heading ? "" : row.text
                    role: TextRole.BodySmall
                    color: Theme.secondaryText
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
