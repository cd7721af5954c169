import QtQuick
import QtQuick.Window
import Nimbral

// The block under the hero: the cast as a scrolling row of portraits with arrows and name-only pills, the
// director, country and release date, and the media-information panel. Without anything to show it takes
// no space. Offsets given to the view model count from the row's start, whichever side that is on.
Item {
    id: root

    required property CastSectionViewModel viewModel
    readonly property castSectionState state: viewModel.state
    readonly property bool rtl: row.effectiveLayoutDirection === Qt.RightToLeft

    objectName: "details_cast_section"
    visible: state.hasAnyContent
    // From the state, not from `visible`: that turns false while the pane is hidden, and the page's list
    // would lose the user's place to a header that shrank and grew back.
    implicitHeight: state.hasAnyContent ? 8 + content.implicitHeight + 20 : 0

    onWidthChanged: {
        if (viewModel)
            viewModel.setLayoutWidth(width - 64, Window.width)
    }
    Component.onCompleted: {
        viewModel.setLayoutWidth(width - 64, Window.width)
        Qt.callLater(syncMetrics)
    }

    function extent() {
        return Math.max(0, row.contentWidth - row.width)
    }
    // A right-to-left row starts at its content's right end, which meets the row's right edge also when the
    // content is narrower than the row.
    function offset() {
        const fromLeft = row.contentX - row.originX
        return rtl ? row.contentWidth - row.width - fromLeft : fromLeft
    }
    function contentXFor(target) {
        return row.originX + (rtl ? row.contentWidth - row.width - target : target)
    }
    function syncMetrics() {
        if (!root.visible || !row.visible || row.width <= 0)
            return
        viewModel.updateScrollMetrics(offset(), extent())
    }
    function markPhotoFailed(castIndex) {
        viewModel.markPhotoFailed(castIndex)
        Qt.callLater(syncMetrics)
    }
    function scrollBy(forward) {
        const target = viewModel.arrowTarget(offset(), extent(), forward)
        if (target < 0)
            return
        viewModel.userMovedRow()
        slide.stop()
        slide.duration = Theme.duration(220, Display.reduceMotion)
        slide.to = contentXFor(target)
        slide.start()
    }
    // Brings a focused portrait fully into view, moving only as far as needed towards the row's end.
    function reveal(item) {
        const left = item.mapToItem(row, 0, 0).x
        const shortfall = rtl ? -left : left + item.width - row.width
        if (shortfall <= 0)
            return
        viewModel.userMovedRow()
        slide.stop()
        slide.duration = Theme.duration(160, Display.reduceMotion)
        slide.to = row.contentX + (rtl ? -shortfall : shortfall)
        slide.start()
    }

    // Photos are decoded for the screen the section is on.
    Binding {
        target: root.viewModel
        property: "devicePixelRatio"
        value: root.Screen.devicePixelRatio
        when: root.viewModel !== null
    }

    Connections {
        target: root.viewModel
        function onRowResetRequested() {
            slide.stop()
            row.contentX = root.contentXFor(0)
        }
        function onInputsApplied() {
            Qt.callLater(root.syncMetrics)
        }
    }

    NumberAnimation {
        id: slide
        target: row
        property: "contentX"
        easing.type: Easing.OutCubic
    }

    Column {
        id: content
        x: 32
        y: 8
        width: root.width - 64
        spacing: 0

        Item {
            objectName: "details_cast_header"
            width: parent.width
            height: 32
            visible: root.state.castShown

            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    value: root.state.castTitle
                    role: TextRole.SectionHeading
                }
                Rectangle {
                    objectName: "details_cast_count"
                    anchors.verticalCenter: parent.verticalCenter
                    width: countText.implicitWidth + 14
                    height: 22
                    radius: 11
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)

                    AppText {
                        id: countText
                        anchors.centerIn: parent
                        value: root.state.countText
                        role: TextRole.CountCaption
                        color: Theme.accent
                    }
                }
            }

            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                visible: root.state.arrowsShown

                CastScrollArrowButton {
                    objectName: "details_cast_scroll_prev_button"
                    forward: false
                    enabled: root.state.previousEnabled
                    toolTip: root.state.previousTooltip
                    onClicked: root.scrollBy(false)
                }
                CastScrollArrowButton {
                    objectName: "details_cast_scroll_next_button"
                    forward: true
                    enabled: root.state.nextEnabled
                    toolTip: root.state.nextTooltip
                    onClicked: root.scrollBy(true)
                }
            }
        }

        Item {
            width: 1
            height: 10
            visible: root.state.portraitsShown
        }

        ListView {
            id: row
            objectName: "details_cast_photo_row"
            width: parent.width
            height: root.viewModel.rowHeight(root.state.anyCharacter, Display.textScale)
            visible: root.state.portraitsShown
            orientation: ListView.Horizontal
            spacing: 16
            clip: true
            cacheBuffer: 0
            boundsBehavior: Flickable.StopAtBounds
            model: root.viewModel.portraits

            // Measured once the change is made, never inside it: a row that a new state shows changes its
            // content at once, and a measure that changed the state there would re-enter the state's binding.
            onContentWidthChanged: Qt.callLater(root.syncMetrics)
            onWidthChanged: Qt.callLater(root.syncMetrics)
            // A drag or a flick is the user's; the row's own moves (a portrait leaving near its end) are not.
            onContentXChanged: {
                Qt.callLater(root.syncMetrics)
                if (moving)
                    root.viewModel.userMovedRow()
            }
            onVisibleChanged: {
                if (!visible) {
                    root.viewModel.forgetScrollMetrics()
                    root.viewModel.setPointerOverRow(false)
                } else
                    Qt.callLater(root.syncMetrics)
            }

            delegate: Item {
                id: slot
                required property int index
                required property int castIndex
                required property string name
                required property string character
                required property string photoSource
                required property bool photoCached
                required property string accessibleName

                objectName: "cast_portrait_" + name + "_" + castIndex
                width: 104
                height: row.height

                CastPortraitItem {
                    y: 2
                    name: slot.name
                    character: slot.character
                    photoSource: slot.photoSource
                    photoCached: slot.photoCached
                    accessibleName: slot.accessibleName
                    // The section's function: marking the failure rebuilds the row, this delegate included.
                    onFailed: root.markPhotoFailed(slot.castIndex)
                    onActiveFocusChanged: {
                        if (activeFocus)
                            root.reveal(slot)
                    }
                }
            }

            // Over the viewport, not the moving content. A wheel the row cannot use goes on to the page.
            MouseArea {
                parent: row
                anchors.fill: parent
                z: 1
                acceptedButtons: Qt.NoButton

                // While the pointer rests on the row, a portrait whose photo fails keeps its place.
                HoverHandler {
                    onHoveredChanged: root.viewModel.setPointerOverRow(hovered)
                }

                onWheel: wheel => {
                    const delta = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0 ? wheel.pixelDelta
                                                                                       : wheel.angleDelta
                    const target = root.viewModel.wheelTarget(root.offset(), root.extent(), -delta.x, -delta.y)
                    if (target < 0) {
                        wheel.accepted = false
                        return
                    }
                    root.viewModel.userMovedRow()
                    slide.stop()
                    row.contentX = root.contentXFor(target)
                }
            }
        }

        Item {
            width: 1
            height: 12
            visible: root.state.portraitsShown && root.state.pillsShown
        }

        Flow {
            objectName: "details_cast_wrap"
            width: parent.width
            spacing: 8
            visible: root.state.pillsShown

            Repeater {
                model: root.viewModel.pills

                CastNameOnlyPill {
                    required name
                    required characterLine
                    required castIndex
                    maximumWidth: content.width
                }
            }
            CastNameOnlyPill {
                objectName: "details_cast_more"
                visible: root.state.morePillsText.length > 0
                name: root.state.morePillsText
                maximumWidth: content.width
            }
        }

        Item {
            width: 1
            height: 16
            visible: root.state.castShown && root.state.infoItems.length > 0
        }

        Flow {
            objectName: "details_additional_info_strip"
            width: parent.width
            spacing: 10
            visible: root.state.infoItems.length > 0

            Repeater {
                model: root.state.infoItems

                Item {
                    required property var modelData
                    readonly property real available: content.width - 18
                    // The extra 18 at the end makes 28 between items and keeps 10 between lines.
                    width: Math.min(available, item.implicitWidth) + 18
                    height: item.implicitHeight

                    Row {
                        id: item
                        anchors.left: parent.left
                        width: Math.min(parent.available, implicitWidth)
                        spacing: 6

                        GlyphItem {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            color: Theme.accent
                            glyph: modelData.kind === "director" ? GlyphItem.Videocam
                                 : modelData.kind === "country" ? GlyphItem.Language : GlyphItem.Calendar
                        }
                        AppText {
                            id: label
                            anchors.verticalCenter: parent.verticalCenter
                            value: modelData.label + ": "
                            role: TextRole.BodyMedium
                            color: Theme.muted
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, Math.max(0, parent.parent.available - 22 - label.implicitWidth))
                            value: modelData.value
                            ownDirection: true
                            role: TextRole.BodyMedium
                            color: Theme.primaryText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }

        Item {
            width: 1
            height: 12
            visible: root.state.mediaShown && (root.state.castShown || root.state.infoItems.length > 0)
        }

        Column {
            objectName: "details_media_info_section"
            width: parent.width
            spacing: 10
            visible: root.state.mediaShown

            TextButton {
                id: mediaToggle
                objectName: "details_media_info_toggle"
                anchors.left: parent.left
                text: root.state.mediaTitle
                onClicked: root.viewModel.toggleMediaInfo()

                contentItem: Item {
                    implicitWidth: toggleRow.implicitWidth
                    implicitHeight: toggleRow.implicitHeight

                    Row {
                        id: toggleRow
                        anchors.centerIn: parent
                        spacing: 8

                        GlyphItem {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            glyph: GlyphItem.Tune
                            color: Theme.accent
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            value: mediaToggle.text
                            role: TextRole.TitleSmall
                            color: Theme.primaryText
                        }
                        GlyphItem {
                            objectName: "details_media_info_chevron"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            glyph: root.state.mediaExpanded ? GlyphItem.ChevronUp : GlyphItem.ChevronDown
                            color: Theme.secondaryText
                        }
                    }
                }
            }

            Flow {
                objectName: "details_technical_specs_row"
                width: parent.width
                spacing: 6
                visible: root.state.mediaExpanded

                Repeater {
                    model: root.state.chips

                    Item {
                        required property var modelData
                        // Two more at the end make 8 between chips and keep 6 between lines.
                        width: chip.width + 2
                        height: chip.height

                        DetailsPill {
                            id: chip
                            objectName: {
                                switch (modelData.kind) {
                                case "resolution": return "details_tech_resolution"
                                case "codec": return "details_tech_video_codec"
                                case "audio": return "details_tech_audio"
                                case "bitrate": return "details_tech_bitrate"
                                default: return "details_tech_container"
                                }
                            }
                            anchors.left: parent.left
                            width: implicitWidth
                            // A provider's unknown codec or layout shows as it wrote it: cut on one line of the row.
                            maximumWidth: content.width - 2
                            text: modelData.text
                            highlighted: modelData.kind === "resolution"
                            tint: modelData.kind === "resolution" ? Theme.accent : Theme.secondaryText
                            glyph: {
                                switch (modelData.kind) {
                                case "resolution": return GlyphItem.HighDefinition
                                case "codec": return GlyphItem.Memory
                                case "audio": return GlyphItem.SurroundSound
                                case "bitrate": return GlyphItem.Speed
                                default: return GlyphItem.None
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
