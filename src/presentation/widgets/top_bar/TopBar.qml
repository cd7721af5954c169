import QtQuick
import QtQuick.Layouts
import Nimbral

// The 58 px strip across the top of the home screen: brand, section tabs with the source's status, the
// companion actions, the now-playing chip and the global actions, or the first import actions on a fresh
// installation.
Rectangle {
    id: bar

    required property TopBarViewModel viewModel
    readonly property topBarState barState: viewModel.state

    objectName: "top_bar"
    implicitHeight: 58
    color: Theme.chrome

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10

        BrandMarkItem {
            size: 32
            cornerRadius: 10
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
        }
        AppText {
            value: bar.barState.productName
            role: TextRole.TitleSmall
        }
        BuildBadge {
            compact: true
        }

        Flickable {
            id: middle

            objectName: "top_bar_middle_strip"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            clip: true
            contentWidth: Math.max(width, strip.implicitWidth)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds

            readonly property string selectedSection: {
                const tabs = bar.barState.hasPlaylist ? bar.barState.tabs : []
                for (let i = 0; i < tabs.length; ++i)
                    if (tabs[i].selected) return tabs[i].section
                return ""
            }
            // Offsets count from the strip's start, its right end in a right-to-left UI.
            readonly property bool mirrored: LayoutMirroring.enabled
            readonly property real extent: Math.max(0, contentWidth - width)
            readonly property real offset: mirrored ? extent - (contentX - originX) : contentX - originX
            // Where the user or the selection last put the strip; a layout change returns it there.
            property real keptOffset: 0

            // The functions read the geometry at the moment: inside a change handler the bindings may lag.
            function extentNow() {
                return Math.max(0, contentWidth - width)
            }
            function offsetNow() {
                return mirrored ? extentNow() - (contentX - originX) : contentX - originX
            }
            function moveTo(target) {
                keptOffset = target
                contentX = originX + (mirrored ? extentNow() - target : target)
            }
            function reveal(c) {
                const left = strip.x + c.x
                const start = mirrored ? contentWidth - left - c.width : left
                moveTo(bar.viewModel.stripRevealOffset(offsetNow(), extentNow(), width, start, start + c.width))
            }
            function revealSelected() {
                for (let i = 0; i < strip.children.length; ++i) {
                    const c = strip.children[i]
                    if (c.visible && c.objectName === "top_bar_tab_" + selectedSection)
                        reveal(c)
                }
            }
            function settle() {
                moveTo(Math.min(keptOffset, extentNow()))
                revealSelected()
            }
            // The strip opens at its start in either direction: Home beside the brand.
            function showStart() {
                keptOffset = 0
                settle()
            }
            onWidthChanged: Qt.callLater(settle)
            onContentWidthChanged: Qt.callLater(settle)
            onSelectedSectionChanged: Qt.callLater(settle)
            onContentXChanged: {
                if (moving)
                    keptOffset = offsetNow()
            }
            onMovementEnded: keptOffset = offsetNow()
            Connections {
                target: L10n
                function onLanguageChanged() { Qt.callLater(middle.showStart) }
            }
            // A control the keyboard's focus moves onto comes whole into view, as the selected tab does.
            Connections {
                target: middle.Window.window
                function onActiveFocusItemChanged() {
                    for (let item = middle.Window.activeFocusItem; item; item = item.parent) {
                        if (item.parent === strip) {
                            middle.reveal(item)
                            return
                        }
                    }
                }
            }
            Component.onCompleted: Qt.callLater(showStart)

            // A vertical wheel moves the strip sideways; over the viewport, not the moving content.
            MouseArea {
                objectName: "top_bar_strip_wheel_area"
                parent: middle
                anchors.fill: parent
                z: 1
                acceptedButtons: Qt.NoButton
                onWheel: wheel => {
                    const delta = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0 ? wheel.pixelDelta
                                                                                       : wheel.angleDelta
                    const target = bar.viewModel.stripWheelTarget(middle.offsetNow(), middle.extentNow(), -delta.x,
                                                                   -delta.y, middle.mirrored)
                    if (target < 0) {
                        wheel.accepted = false
                        return
                    }
                    middle.moveTo(target)
                }
            }

            Item {
                width: middle.contentWidth
                height: middle.height

                Row {
                    id: strip

                    anchors.verticalCenter: parent.verticalCenter
                    // Without a playlist the companion actions sit at the end of the region.
                    anchors.left: bar.barState.hasPlaylist ? parent.left : undefined
                    anchors.right: bar.barState.hasPlaylist ? undefined : parent.right
                    spacing: 8
                    onPositioningComplete: Qt.callLater(middle.settle)

                    TopBarTab {
                        id: homeTab
                        objectName: "top_bar_home_button"
                        visible: bar.barState.hasPlaylist
                        text: bar.barState.homeLabel
                        glyph: GlyphItem.Home
                        onClicked: bar.viewModel.openHome()
                    }
                    Repeater {
                        model: bar.barState.hasPlaylist ? bar.barState.tabs : []

                        delegate: TopBarTab {
                            id: sectionTab
                            required property var modelData
                            objectName: "top_bar_tab_" + modelData.section
                            text: modelData.label
                            glyph: modelData.glyph
                            count: modelData.count
                            selected: modelData.selected
                            onClicked: bar.viewModel.selectTab(modelData.section)
                        }
                    }
                    SourceStatusChip {
                        id: sourceChip
                        visible: bar.barState.hasPlaylist
                        anchors.verticalCenter: parent.verticalCenter
                        barState: bar.barState
                        onRenameRequested: bar.viewModel.renameActiveSource()
                    }
                    CompanionButton {
                        id: reloadButton
                        objectName: "top_bar_companion_reload_button"
                        implicitHeight: 36
                        glyph: GlyphItem.CloudSync
                        busy: bar.barState.companionSyncing
                        text: bar.barState.companionReloadLabel
                        toolTip: bar.barState.companionReloadTooltip
                        onClicked: bar.viewModel.reloadCompanion()
                    }
                    CompanionButton {
                        id: deviceButton
                        objectName: "top_bar_account_device_button"
                        implicitHeight: 36
                        glyph: GlyphItem.QrCode
                        text: bar.barState.accountDeviceLabel
                        toolTip: bar.barState.accountDeviceTooltip
                        onClicked: bar.viewModel.openAccountDevice()
                    }
                }
            }
        }

        NowPlayingChip {
            visible: bar.barState.showNowPlaying
            barState: bar.barState
            onReturnRequested: bar.viewModel.returnToPlayer()
            onStopRequested: bar.viewModel.stopPlayback()
        }

        Row {
            objectName: "top_bar_actions"
            spacing: 6

            CompanionButton {
                id: addXtream
                visible: bar.barState.showFreshActions
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 36
                glyph: GlyphItem.Server
                text: bar.barState.addXtreamLabel
                onClicked: bar.viewModel.addXtream()
                // Tonal: the accent-tinted fill.
                background: Rectangle {
                    radius: addXtream.metrics.radius
                    color: addXtream.hovered ? Qt.lighter(Theme.accentTinted, 1.25) : Theme.accentTinted
                    border.width: addXtream.visualFocus ? 2 : 1
                    border.color: addXtream.visualFocus ? Theme.accent
                                                        : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
                }
            }
            OutlinedButton {
                visible: bar.barState.showFreshActions
                anchors.verticalCenter: parent.verticalCenter
                implicitHeight: 36
                glyph: GlyphItem.FolderOpen
                text: bar.barState.addM3uLabel
                onClicked: bar.viewModel.addM3u()
            }
            TopBarIconButton {
                visible: bar.barState.showFreshActions
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 40
                implicitHeight: 40
                glyph: GlyphItem.Bolt
                toolTip: bar.barState.directStreamTooltip
                onClicked: bar.viewModel.playDirectStream()
            }
            TopBarIconButton {
                objectName: "top_bar_global_search_button"
                visible: bar.barState.showSearch
                anchors.verticalCenter: parent.verticalCenter
                glyph: GlyphItem.ManageSearch
                toolTip: bar.barState.searchTooltip
                onClicked: bar.viewModel.openGlobalSearch()
            }
            TopBarIconButton {
                objectName: "top_bar_parental_status_button"
                visible: bar.barState.showParental
                anchors.verticalCenter: parent.verticalCenter
                glyph: bar.barState.parentalGlyph
                tint: bar.barState.parentalColor
                toolTip: bar.barState.parentalTooltip
                onClicked: bar.viewModel.tapParentalStatus()
            }
            TopBarIconButton {
                objectName: "top_bar_refresh_button"
                visible: bar.barState.showRefresh
                anchors.verticalCenter: parent.verticalCenter
                enabled: bar.barState.refreshEnabled
                busy: bar.barState.refreshBusy
                glyph: GlyphItem.Renew
                toolTip: bar.barState.refreshTooltip
                onClicked: bar.viewModel.refresh()
            }
            SourcesMenuButton {
                visible: bar.barState.showSourcesMenu
                anchors.verticalCenter: parent.verticalCenter
                menu: bar.viewModel.sourcesMenu
                text: bar.barState.sourcesLabel
                toolTip: bar.barState.sourcesTooltip
            }
            TopBarIconButton {
                objectName: "top_bar_language_button"
                anchors.verticalCenter: parent.verticalCenter
                glyph: GlyphItem.Language
                toolTip: bar.barState.languageTooltip
                onClicked: bar.viewModel.openLanguagePicker()
            }
            TopBarIconButton {
                objectName: "open_playback_settings_button"
                anchors.verticalCenter: parent.verticalCenter
                glyph: GlyphItem.Settings
                tint: Theme.secondaryText
                toolTip: bar.barState.settingsTooltip
                onClicked: bar.viewModel.openSettings()
            }
        }
    }

    // Where the strip continues past an edge, that edge fades into the bar over the controls it cuts.
    component StripFade: Rectangle {
        property bool atStart
        readonly property bool chromeOnLeft: atStart !== LayoutMirroring.enabled
        readonly property color clear: Qt.rgba(Theme.chrome.r, Theme.chrome.g, Theme.chrome.b, 0)

        width: bar.viewModel.stripFadeWidth
        height: parent.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: chromeOnLeft ? Theme.chrome : clear }
            GradientStop { position: 1; color: chromeOnLeft ? clear : Theme.chrome }
        }
    }
    Item {
        objectName: "top_bar_strip_fades"
        x: row.x + middle.x
        y: row.y + middle.y
        width: middle.width
        height: middle.height

        StripFade {
            objectName: "top_bar_strip_fade_start"
            anchors.left: parent.left
            atStart: true
            visible: bar.viewModel.stripContinues(middle.offset, middle.extent, false)
        }
        StripFade {
            objectName: "top_bar_strip_fade_end"
            anchors.right: parent.right
            atStart: false
            visible: bar.viewModel.stripContinues(middle.offset, middle.extent, true)
        }
    }
}
