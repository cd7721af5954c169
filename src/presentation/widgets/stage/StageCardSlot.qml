import QtQuick
import Nimbral

// A bottom card's place: centred in the band 16 from either side, then moved by the stage's geometry so it
// sits above the bar or the bottom edge and any subtitles, below the banner where there is room.
Loader {
    id: slot

    required property Item stage
    property bool shown: false
    property real barHeight: 0
    property real bannerHeight: 0

    readonly property real stackX: 16 + Math.max(0, stage.width - 32 - width) / 2
    readonly property point placed: stage.model.placeCard(stage.width, stage.height, stage.flags.controlsShown,
                                                          stage.flags.subtitlesActive,
                                                          stage.model.layout.subtitleClearance, barHeight,
                                                          bannerHeight, stackX, width, height)

    active: shown && sourceComponent !== null
    visible: active
    width: item ? Math.min(item.implicitWidth, stage.width - 32) : 0
    height: item ? item.implicitHeight : 0
    x: placed.x
    y: placed.y

    HoverHandler { onHoveredChanged: slot.stage.model.setHoveringControls(hovered) }
}
