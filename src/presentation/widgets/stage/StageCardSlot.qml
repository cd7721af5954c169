import QtQuick
import Nimbral

// A bottom card's place: centred in the band `sideInset` from either side (or filling it), then moved by the
// stage's geometry so it sits above the bar or the bottom edge and any subtitles, below the banner where there
// is room. The picture-in-picture chrome places its cards through it too, between its own two bars.
Loader {
    id: slot

    required property Item stage
    required property StageViewModel stageModel
    property bool shown: false
    property bool controlsShown: true
    property bool subtitlesActive: false
    property real barHeight: 0
    property real bannerHeight: 0
    property real sideInset: 16
    property bool fillsBand: false

    readonly property real stackX: sideInset + Math.max(0, stage.width - 2 * sideInset - width) / 2
    readonly property point placed: active ? stageModel.placeCard(stage.width, stage.height, controlsShown,
                                                                  subtitlesActive, stageModel.layout.subtitleClearance,
                                                                  barHeight, bannerHeight, stackX, width, height)
                                           : Qt.point(0, 0)

    active: shown && sourceComponent !== null
    visible: active
    width: item ? (fillsBand ? stage.width - 2 * sideInset : Math.min(item.implicitWidth, stage.width - 2 * sideInset))
                : 0
    height: item ? item.implicitHeight : 0
    x: placed.x
    y: placed.y

    HoverHandler { onHoveredChanged: slot.stageModel.setHoveringControls(hovered) }
}
