import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The trailer over everything else: a header bar above a 16:9 stage that shows the player, its loading
// cover or a fallback panel. Escape and the close buttons tear the player down before the dialog leaves; a
// press outside leaves at once and the opener tears it down afterwards.
T.Popup {
    id: dialog

    required property TrailerDialogViewModel model
    property size stageSize: model && parent ? model.stageSize(parent.width, parent.height) : Qt.size(320, 180)

    modal: true
    dim: true
    focus: true
    // Escape is the dialog's own: it must tear the player down first.
    closePolicy: T.Popup.CloseOnPressOutside
    anchors.centerIn: T.Overlay.overlay
    width: stageSize.width
    height: stageSize.height + 56
    padding: 0

    T.Overlay.modal: Rectangle { color: "#B3000000" }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.duration(180, Display.reduceMotion); easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: Theme.duration(180, Display.reduceMotion); easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Theme.duration(180, Display.reduceMotion); easing.type: Easing.InCubic }
        NumberAnimation { property: "scale"; from: 1; to: 0.96; duration: Theme.duration(180, Display.reduceMotion); easing.type: Easing.InCubic }
    }

    background: Item {
        DropShadow {
            anchors.fill: box
            source: box
            verticalOffset: 18
            radius: 40
            samples: 81
            color: "#A0000000"
        }
        Rectangle {
            id: box
            anchors.fill: parent
            radius: 14
            color: "#141A26"
            border.width: 1
            border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.28)
        }
    }

    contentItem: FocusScope {
        id: content
        focus: true
        clip: true
        // The popup sits in the window's overlay, outside the page's mirroring.
        LayoutMirroring.enabled: L10n.isRtl
        LayoutMirroring.childrenInherit: true

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Escape) {
                event.accepted = true
                dialog.model.requestClose()
            }
        }

        Item {
            id: header
            width: parent.width
            height: 56

            Rectangle {
                id: badge
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                radius: 8
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)

                GlyphItem {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    glyph: GlyphItem.Videocam
                    color: Theme.accent
                }
            }
            Column {
                anchors.left: badge.right
                anchors.leftMargin: 12
                anchors.right: actions.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                AppText {
                    objectName: "trailer_modal_title"
                    width: parent.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    value: dialog.model ? dialog.model.title : ""
                    ownDirection: true
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: "white"
                }
                AppText {
                    objectName: "trailer_modal_subtitle"
                    width: parent.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    value: dialog.model ? dialog.model.subtitle : ""
                    role: TextRole.BodySmall
                    color: Theme.secondaryText
                }
            }
            Row {
                id: actions
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                TextButton {
                    objectName: "trailer_modal_header_open_browser_button"
                    visible: dialog.model && dialog.model.showsHeaderBrowserButton
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.model ? dialog.model.openInBrowserLabel : ""
                    glyph: GlyphItem.OpenInNew
                    onClicked: dialog.model.openInBrowser()
                }
                RaisedButton {
                    objectName: "trailer_modal_close_button"
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.model ? dialog.model.closeLabel : ""
                    glyph: GlyphItem.Cross
                    onClicked: dialog.model.requestClose()
                }
            }
        }

        Item {
            objectName: "trailer_modal_16_9_stage"
            y: header.height
            width: dialog.stageSize.width
            height: dialog.stageSize.height

            Rectangle {
                anchors.fill: parent
                color: "#070A0F"
            }
            // The web view is placed in here by the player's backend.
            Item {
                id: playerSurface
                objectName: "trailer_modal_player_surface"
                anchors.fill: parent
                visible: dialog.model && dialog.model.status <= 1
                Component.onCompleted: if (dialog.model) dialog.model.attachSurface(playerSurface)
            }
            Item {
                objectName: "trailer_modal_ready_surface"
                anchors.fill: parent
                visible: dialog.model && dialog.model.status === 1
            }
            Rectangle {
                objectName: "trailer_modal_loading_state"
                anchors.fill: parent
                visible: dialog.model && dialog.model.status === 0
                color: "#E6070A0F"

                Column {
                    anchors.centerIn: parent
                    spacing: 14

                    SearchProgressRing {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 34
                        height: 34
                        lineWidth: 2.8
                    }
                    AppText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        value: dialog.model ? dialog.model.loadingText : ""
                        color: Theme.secondaryText
                    }
                }
            }
            Loader {
                anchors.fill: parent
                active: dialog.model && dialog.model.status >= 2
                sourceComponent: Component {
                    TrailerFallbackPanel {
                        objectName: dialog.model.bodyKey
                        model: dialog.model
                    }
                }
            }
        }
    }
}
