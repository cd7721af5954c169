import QtQuick
import Nimbral

// The player surface: the engine's video at the bottom, the status layers, the banner and the transport
// bar that fade with the controls, and the two bottom cards placed clear of both. Other views fill the
// bar and card slots; the bar and the cards are the stage's own unless others are given.
Item {
    id: stage

    required property StageViewModel model
    property Component transportBar: defaultTransportBar
    property Component upNextCard: defaultUpNextCard
    property Component countdownCard: defaultCountdownCard

    objectName: "video_stage"
    // The layers never reach past the stage, but a card taller than a small stage must not spill over
    // the panes beside it.
    clip: true

    Rectangle {
        anchors.fill: parent
        color: "#05070A"
    }

    Component {
        id: defaultTransportBar
        TransportBar { model: stage.model.transportModel }
    }
    Component {
        id: defaultUpNextCard
        UpNextPromptCard { model: stage.model.upNextModel }
    }
    Component {
        id: defaultCountdownCard
        NextEpisodeCountdownCard { model: stage.model.upNextModel }
    }

    // The layers exist only with a view model, so none of their bindings ever reads a missing one.
    Loader {
        anchors.fill: parent
        active: stage.model !== null
        sourceComponent: layersComponent
    }

    Component {
        id: layersComponent

        Item {
            id: layers

            readonly property StageViewModel model: stage.model
            readonly property stageFlags flags: model.flags
            readonly property stageStatusState status: model.statusModel.state
            readonly property int fadeDuration: Theme.duration(220, stage.Display.reduceMotion)
            readonly property Component transportBar: stage.transportBar
            readonly property Component upNextCard: stage.upNextCard
            readonly property Component countdownCard: stage.countdownCard
            // The picture-in-picture chrome takes the place of the normal overlays.
            readonly property bool overlaysShown: !flags.isDesktopPipMode

            onWidthChanged: model.setStageSize(width, height)
            onHeightChanged: model.setStageSize(width, height)
            Component.onCompleted: {
                model.setStageSize(width, height)
                model.setTextScale(stage.Display.textScale)
            }
            Connections {
                target: stage.Display
                function onTextScaleChanged() { layers.model.setTextScale(stage.Display.textScale) }
            }

            function reportMetrics() {
                layers.model.reportOverlayMetrics(barSlot.visible ? barSlot.height : 0,
                                                  banner.visible ? banner.height : 0)
            }

            Item {
                id: surface
                objectName: "stage_video_surface"
                anchors.fill: parent

                // One item per output object: a new output makes a new item, nothing else does.
                Loader {
                    id: videoLoader
                    property var output: layers.model.videoOutput
                    anchors.fill: parent
                    active: false
                    onOutputChanged: {
                        active = false
                        active = output !== null
                    }
                    Component.onCompleted: active = output !== null
                    sourceComponent: VideoItem {
                        objectName: "stage_video_item"
                        Component.onCompleted: output = videoLoader.output
                    }
                }
                Item {
                    objectName: "stage_video_aspect_viewport"
                    visible: !layers.model.videoOutput
                    anchors.centerIn: parent
                    width: Math.min(parent.width, parent.height * 16 / 9)
                    height: width * 9 / 16
                }
                TapHandler {
                    onTapped: layers.model.videoTapped()
                    onDoubleTapped: layers.model.videoDoubleTapped()
                }
                DragHandler {
                    target: null
                    enabled: layers.flags.isDesktopPipMode
                    onActiveChanged: if (active) layers.model.videoPanStarted()
                }
            }

            StageIdleSlate {
                anchors.fill: parent
                visible: layers.status.slateShown && layers.overlaysShown
                status: layers.status
            }
            StageOpeningOverlay {
                anchors.fill: parent
                visible: layers.status.openingShown && layers.overlaysShown
                status: layers.status
                statusModel: layers.model.statusModel
            }
            StageBufferingBadge {
                anchors.fill: parent
                visible: layers.status.bufferingShown && layers.overlaysShown
                status: layers.status
            }
            StageErrorOverlay {
                anchors.fill: parent
                visible: layers.status.errorShown && layers.overlaysShown
                status: layers.status
                statusModel: layers.model.statusModel
            }

            StageTopBanner {
                id: banner
                anchors.top: parent.top
                width: parent.width
                height: implicitHeight
                visible: layers.flags.topBannerShown && layers.overlaysShown
                status: layers.status
                statusModel: layers.model.statusModel
                opacity: layers.flags.controlsShown ? 1 : 0
                enabled: layers.flags.controlsShown
                Behavior on opacity { NumberAnimation { duration: layers.fadeDuration; easing.type: Easing.OutCubic } }
                onHeightChanged: layers.reportMetrics()
                onVisibleChanged: layers.reportMetrics()
                HoverHandler { onHoveredChanged: layers.model.setHoveringControls(hovered) }
            }

            Loader {
                id: barSlot
                objectName: "stage_transport_bar_container"
                anchors.bottom: parent.bottom
                width: parent.width
                height: item ? item.implicitHeight : 0
                active: layers.overlaysShown
                sourceComponent: layers.transportBar
                opacity: layers.flags.controlsShown ? 1 : 0
                enabled: layers.flags.controlsShown
                Behavior on opacity { NumberAnimation { duration: layers.fadeDuration; easing.type: Easing.OutCubic } }
                onHeightChanged: layers.reportMetrics()
                HoverHandler { onHoveredChanged: layers.model.setHoveringControls(hovered) }
            }

            StageCardSlot {
                objectName: "up_next_positioned_container"
                stage: layers
                stageModel: layers.model
                controlsShown: layers.flags.controlsShown
                subtitlesActive: layers.flags.subtitlesActive
                shown: layers.flags.upNextShown && layers.overlaysShown
                sourceComponent: layers.upNextCard
                barHeight: barSlot.height
                bannerHeight: banner.visible ? banner.height : 0
            }
            StageCardSlot {
                objectName: "next_episode_countdown_positioned_container"
                stage: layers
                stageModel: layers.model
                controlsShown: layers.flags.controlsShown
                subtitlesActive: layers.flags.subtitlesActive
                shown: layers.flags.countdownShown && layers.overlaysShown
                sourceComponent: layers.countdownCard
                barHeight: barSlot.height
                bannerHeight: banner.visible ? banner.height : 0
            }

            Loader {
                objectName: "stage_pip_chrome"
                anchors.fill: parent
                active: !layers.overlaysShown
                sourceComponent: PipChrome {
                    model: layers.model.pipChromeModel
                    stageModel: layers.model
                    upNextShown: layers.flags.upNextShown
                    countdownShown: layers.flags.countdownShown
                    upNextCard: layers.upNextCard
                    countdownCard: layers.countdownCard
                    onControlBarHeightChanged: layers.model.reportPipControlBarHeight(controlBarHeight)
                    Component.onCompleted: layers.model.reportPipControlBarHeight(controlBarHeight)
                }
            }

            // Watches every press and hover on the stage, its controls included, without taking any of them.
            Item {
                anchors.fill: parent
                z: 1000

                PointHandler {
                    acceptedButtons: Qt.AllButtons
                    onActiveChanged: if (active) layers.model.pointerPressed()
                }
                // Off in picture-in-picture, where the controls never hide: any hover handler up here would
                // decide the pointer's shape over the resize handles of the chrome below.
                HoverHandler {
                    enabled: layers.overlaysShown
                    cursorShape: layers.flags.cursorHidden ? Qt.BlankCursor : Qt.ArrowCursor
                    onHoveredChanged: if (hovered) layers.model.pointerEntered()
                    onPointChanged: if (hovered) layers.model.pointerMoved(point.position.x, point.position.y)
                }
            }
        }
    }
}
