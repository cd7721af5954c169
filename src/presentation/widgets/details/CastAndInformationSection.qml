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
    // Where the keyboard's focus last was in the cast ("portrait" or "pill", "" when elsewhere) and its place there.
    property string focusKind: ""
    property int focusPlace: -1
    property bool settingCurrent: false
    property Item pendingReveal: null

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
        // The focused portrait's own failure waits for the focus to move on: the view model learns of the focus first.
        syncFocus()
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
    // Brings a focused portrait fully into view, moving only as far as needed.
    function reveal(item) {
        if (settingCurrent) {
            pendingReveal = item
            return
        }
        const left = item.mapToItem(row, 0, 0).x
        const right = left + item.width
        const move = right > row.width ? right - row.width : Math.min(0, left)
        if (move === 0)
            return
        viewModel.userMovedRow()
        slide.stop()
        slide.duration = Theme.duration(160, Display.reduceMotion)
        slide.to = row.contentX + move
        slide.start()
    }

    // The row keeps its current item built wherever it scrolls, so the focused portrait is the current one: the
    // wheel can move it out of view without taking the focus with it. Becoming current does not move the row; the
    // focus reveals it. The row hands its new current item the focus at once; that reveal waits until the row is
    // back where it was.
    function makeCurrent(index) {
        if (settingCurrent || row.currentIndex === index)
            return
        const from = row.contentX
        settingCurrent = true
        row.currentIndex = index
        row.forceLayout()
        settingCurrent = false
        if (row.contentX !== from)
            row.contentX = from
        const item = pendingReveal
        pendingReveal = null
        if (item)
            reveal(item)
    }
    function focusPortrait(index, reason) {
        makeCurrent(Math.max(0, Math.min(index, row.count - 1)))
        if (!row.currentItem)
            return false
        row.currentItem.portrait.forceActiveFocus(reason)
        return true
    }
    function focusPill(index, reason) {
        const pill = pillRepeater.itemAt(Math.max(0, Math.min(index, pillRepeater.count - 1)))
        const target = pill ? pill : morePill.visible ? morePill : null
        if (target)
            target.forceActiveFocus(reason)
        return target !== null
    }
    // Tab and Shift+Tab walk the portraits in cast order, built or not, then leave the row on the side they go to.
    function tabStep(event) {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier))
            return 0
        if (event.key === Qt.Key_Backtab || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier)))
            return -1
        return event.key === Qt.Key_Tab ? 1 : 0
    }
    // Left and Right go to the neighbour on that side, within the row.
    function arrowStep(event) {
        if (event.modifiers !== Qt.NoModifier && event.modifiers !== Qt.KeypadModifier)
            return 0
        if (event.key === Qt.Key_Right)
            return rtl ? -1 : 1
        return event.key === Qt.Key_Left ? (rtl ? 1 : -1) : 0
    }
    function portraitKeyPressed(event, index) {
        const along = arrowStep(event)
        if (along !== 0) {
            event.accepted = true
            if (index + along >= 0 && index + along < row.count)
                focusPortrait(index + along, Qt.OtherFocusReason)
            return
        }
        const step = tabStep(event)
        if (step === 0)
            return
        event.accepted = true
        const reason = step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason
        if (index + step >= 0 && index + step < row.count) {
            focusPortrait(index + step, reason)
            return
        }
        const beyond = step > 0 ? rowEnd.nextItemInFocusChain(true) : rowStart.nextItemInFocusChain(false)
        if (beyond)
            beyond.forceActiveFocus(reason)
    }
    function isAncestor(item) {
        for (let up = root; up; up = up.parent) {
            if (up === item)
                return true
        }
        return false
    }
    function pillFocused() {
        for (let i = 0; i < pillRepeater.count; ++i) {
            if (pillRepeater.itemAt(i) && pillRepeater.itemAt(i).activeFocus)
                return true
        }
        return morePill.activeFocus
    }
    function pillFocusChanged(pill, index) {
        if (pill.activeFocus) {
            focusKind = "pill"
            focusPlace = index
        }
        Qt.callLater(root.syncFocus)
    }
    // Tells the view model which portrait has the focus. A focus that fell out of the cast without the user (its
    // portrait or pill went, and with it the focus to the row or above the section) goes to the member that took
    // its place, or the next one in reading order.
    function syncFocus() {
        const current = row.currentItem
        const portraitFocused = current !== null && current.portrait.activeFocus
        if (portraitFocused) {
            focusKind = "portrait"
            focusPlace = current.index
        } else if (row.currentIndex >= 0) {
            makeCurrent(-1) // built only while in view again
        }
        viewModel.setFocusedPortrait(portraitFocused ? current.castIndex : -1)
        if (portraitFocused || pillFocused() || focusKind.length === 0)
            return
        const item = root.Window.activeFocusItem
        const kind = focusKind
        focusKind = ""
        if (item !== null && item !== row && !isAncestor(item))
            return
        const portraits = row.visible ? row.count : 0
        if (kind === "portrait" && focusPlace < portraits)
            focusPortrait(focusPlace, Qt.OtherFocusReason)
        else if (focusPill(kind === "pill" ? focusPlace : 0, Qt.OtherFocusReason))
            return
        else if (portraits > 0)
            focusPortrait(portraits - 1, Qt.OtherFocusReason)
        else if (rowEnd.nextItemInFocusChain(true))
            rowEnd.nextItemInFocusChain(true).forceActiveFocus(Qt.OtherFocusReason)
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

        // Tab from before the row comes here first and goes on to the first portrait.
        Item {
            id: rowStart
            width: 1
            height: 0
            visible: row.visible
            activeFocusOnTab: true
            Accessible.ignored: true
            onActiveFocusChanged: {
                if (activeFocus)
                    root.focusPortrait(0, Qt.TabFocusReason)
            }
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
            // The arrows of the keyboard would move the current portrait away from the focused one.
            keyNavigationEnabled: false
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

            // A scope: the row gives the focus to its current item, and the portrait inside takes it.
            delegate: FocusScope {
                id: slot
                required property int index
                required property int castIndex
                required property string name
                required property string character
                required property string photoSource
                required property bool photoCached
                required property string accessibleName

                readonly property alias portrait: portrait

                objectName: "cast_portrait_" + name + "_" + castIndex
                width: 104
                height: row.height

                CastPortraitItem {
                    id: portrait
                    y: 2
                    focus: true
                    name: slot.name
                    character: slot.character
                    photoSource: slot.photoSource
                    photoCached: slot.photoCached
                    accessibleName: slot.accessibleName
                    // The section's function: marking the failure rebuilds the row, this delegate included.
                    onFailed: root.markPhotoFailed(slot.castIndex)
                    onActiveFocusChanged: {
                        if (activeFocus) {
                            root.makeCurrent(slot.index)
                            // Before the reveal, whose move lets held failures go: this one keeps its place.
                            root.viewModel.setFocusedPortrait(slot.castIndex)
                            root.reveal(slot)
                        }
                        Qt.callLater(root.syncFocus)
                    }
                    Keys.onPressed: event => root.portraitKeyPressed(event, slot.index)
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

        // Shift+Tab from after the row comes here first and goes on to the last portrait.
        Item {
            id: rowEnd
            width: 1
            height: 0
            visible: row.visible
            activeFocusOnTab: true
            Accessible.ignored: true
            onActiveFocusChanged: {
                if (activeFocus)
                    root.focusPortrait(row.count - 1, Qt.BacktabFocusReason)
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
                id: pillRepeater
                model: root.viewModel.pills

                CastNameOnlyPill {
                    id: pill
                    required name
                    required characterLine
                    required castIndex
                    required property int index
                    maximumWidth: content.width
                    onActiveFocusChanged: root.pillFocusChanged(pill, index)
                }
            }
            CastNameOnlyPill {
                id: morePill
                objectName: "details_cast_more"
                onActiveFocusChanged: root.pillFocusChanged(morePill, pillRepeater.count)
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
