import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Basic
import Nimbral

// The stage's layers in the picture-in-picture window, later ones on top: the thin frame, the compact busy
// and error overlays, the top bar that moves the window, the control bar, the two cards, and the eight
// resize handles at the border over everything else.
Item {
    id: chrome

    required property PipChromeViewModel model
    // Places the cards; without it the chrome shows none.
    property StageViewModel stageModel: null
    property bool upNextShown: false
    property bool countdownShown: false
    property Component upNextCard: null
    property Component countdownCard: null

    readonly property pipChromeState st: model.state
    // The control bar lies over the picture's bottom the whole time.
    readonly property real controlBarHeight: controlBar.height

    Rectangle {
        objectName: "desktop_pip_player"
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
    }

    Rectangle {
        objectName: "pip_busy_overlay"
        anchors.centerIn: parent
        visible: chrome.st.busyShown
        width: 44
        height: 44
        radius: 24
        color: "#CC080B11"

        Basic.BusyIndicator {
            anchors.centerIn: parent
            implicitWidth: 24
            implicitHeight: 24
            padding: 0
            palette.dark: Theme.accent
            running: parent.visible
        }
    }

    Rectangle {
        objectName: "pip_error_overlay"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 40
        anchors.bottomMargin: 40
        visible: chrome.st.errorShown
        color: "#D907090E"

        Column {
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 8

            AppText {
                objectName: "pip_error_title"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                value: chrome.st.errorTitle
                role: TextRole.TitleSmall
                color: Theme.error
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PipChromeButton {
                anchors.horizontalCenter: parent.horizontalCenter
                key: "pip_retry_button"
                glyphSize: 13
                control: ({ shown: true, enabled: true, tooltip: "", label: chrome.st.retryLabel,
                            icon: GlyphItem.Renew, color: Theme.accent })
                onActivated: chrome.model.retry()
            }
        }
    }

    Rectangle {
        id: topBar
        objectName: "desktop_pip_top_bar"
        readonly property string overlayRole: "topBanner"
        anchors.top: parent.top
        width: parent.width
        height: 38
        gradient: Gradient {
            GradientStop { position: 0; color: "#F5080B11" }
            GradientStop { position: 0.55; color: "#CC080B11" }
            GradientStop { position: 1; color: "#00080B11" }
        }

        DragHandler {
            target: null
            onActiveChanged: if (active) chrome.model.startWindowDrag()
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 6
            spacing: 6

            PipBadge {
                value: chrome.st.pipBadge
            }
            PipBadge {
                objectName: "pip_live_badge"
                visible: chrome.st.liveBadgeShown
                value: chrome.st.liveBadge
                tint: Theme.success
                fillOpacity: 0.22
                borderOpacity: 0.65
            }
            AppText {
                objectName: "pip_player_title"
                Layout.fillWidth: true
                value: chrome.st.title
                ownDirection: true
                font: Theme.fontAt(12, 600, Display.textScale)
                // A box a little taller than the letters with the line centred in it: the bars are too low for a
                // role's line height or for the tall line of the Arabic font.
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1
                Layout.preferredHeight: Math.round(12 * 1.35 * Display.textScale)
                verticalAlignment: Text.AlignVCenter
                color: Theme.primaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PipChromeButton {
                key: "pip_size_smaller_button"
                control: chrome.st.smaller
                glyphSize: 15
                onActivated: chrome.model.stepSmaller()
            }
            PipChromeButton {
                key: "pip_size_larger_button"
                control: chrome.st.larger
                glyphSize: 15
                onActivated: chrome.model.stepLarger()
            }
            PipChromeButton {
                key: "pip_return_to_app_button"
                control: chrome.st.returnToApp
                glyphSize: 13
                onActivated: chrome.model.returnToApp()
            }
            PipChromeButton {
                key: "pip_close_button"
                control: chrome.st.close
                glyphSize: 16
                onActivated: chrome.model.close()
            }
        }
    }

    Rectangle {
        id: controlBar
        objectName: "desktop_pip_control_bar"
        readonly property string overlayRole: "transportBar"
        anchors.bottom: parent.bottom
        width: parent.width
        height: 40
        color: Qt.rgba(Theme.chrome.r, Theme.chrome.g, Theme.chrome.b, 0.94)
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            spacing: 2

            PipChromeButton {
                key: "pip_play_pause_button"
                control: chrome.st.playPause
                glyphSize: 20
                minimumSize: 30
                onActivated: chrome.model.playPause()
            }
            PipChromeButton {
                key: "pip_mute_button"
                control: chrome.st.mute
                glyphSize: 17
                minimumSize: 28
                onActivated: chrome.model.toggleMute()
            }
            ThemeSlider {
                objectName: "pip_volume_slider"
                Layout.fillWidth: true
                Layout.minimumWidth: 40
                leftPadding: 8
                rightPadding: 8
                trackHeight: 2.5
                thumbRadius: 5.5
                haloRadius: 11
                from: 0
                to: 100
                value: chrome.st.volumeValue
                onMoved: chrome.model.setVolume(value)
            }
            PipChromeButton {
                key: "pip_bottom_restore_button"
                control: chrome.st.bottomRestore
                glyphSize: 15
                tonal: false
                onActivated: chrome.model.returnToApp()
            }
        }
    }

    // The two bars are the stack's banner and bar: a card keeps the stage's gap above the control bar and stays
    // below the top bar where the window has room. Subtitles never count in this window.
    StageCardSlot {
        objectName: "up_next_positioned_container"
        readonly property string overlayRole: "upNextPrompt"
        stage: chrome
        stageModel: chrome.stageModel
        shown: chrome.upNextShown && chrome.stageModel !== null
        sourceComponent: chrome.upNextCard
        barHeight: controlBar.height
        bannerHeight: topBar.height
        sideInset: 8
        fillsBand: true
    }
    StageCardSlot {
        objectName: "next_episode_countdown_positioned_container"
        readonly property string overlayRole: "countdownCard"
        stage: chrome
        stageModel: chrome.stageModel
        shown: chrome.countdownShown && chrome.stageModel !== null
        sourceComponent: chrome.countdownCard
        barHeight: controlBar.height
        bannerHeight: topBar.height
        sideInset: 8
        fillsBand: true
    }

    // Physical window edges: placed by x and y, so a mirrored layout leaves them where they are.
    Repeater {
        model: chrome.model.resizeHandles(chrome.width, chrome.height)

        Item {
            id: handle

            required property var modelData
            property point last

            objectName: modelData.key
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height

            // The press hands the resize to the window manager where it can run it, and its release ends
            // the area's press. Without one the moves drive the resize, and the area holds its press to the
            // release: past the drag threshold the top bar's and the video's drag handlers would otherwise
            // take it and turn the resize into a window move.
            MouseArea {
                anchors.fill: parent
                cursorShape: handle.modelData.cursor
                preventStealing: true
                onPressed: mouse => {
                    handle.last = handle.mapToGlobal(mouse.x, mouse.y)
                    chrome.model.startWindowResize(handle.modelData.code)
                }
                onPositionChanged: mouse => {
                    const now = handle.mapToGlobal(mouse.x, mouse.y)
                    if (now.x === handle.last.x && now.y === handle.last.y) return
                    chrome.model.resizeByDelta(handle.modelData.code, now.x - handle.last.x, now.y - handle.last.y)
                    handle.last = now
                }
                onReleased: chrome.model.endWindowResize()
                onCanceled: chrome.model.endWindowResize()
            }
            Loader {
                active: handle.modelData.code === 17
                x: handle.width - 2 - 9
                y: handle.height - 2 - 9
                sourceComponent: CornerGripItem {
                    objectName: "pip_corner_resize_grip"
                    width: 9
                    height: 9
                }
            }
        }
    }
}
