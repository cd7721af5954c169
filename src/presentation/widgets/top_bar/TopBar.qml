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
            // Viewport x of the first and past the last control shown whole, and whether the strip continues
            // past either edge. Set after each move or layout, not bound: they read every control's place.
            property real wholeStart: 0
            property real wholeEnd: 0
            property bool continuesLeft: false
            property bool continuesRight: false

            // Controls cut by the edges are not drawn, so the strip ends on a whole control.
            function shownWhole(item) {
                const left = strip.x + item.x - contentX
                return left >= -0.5 && left + item.width <= width + 0.5
            }
            function measureEdges() {
                let first = width, last = 0
                for (let i = 0; i < strip.children.length; ++i) {
                    const c = strip.children[i]
                    if (!c.visible || c.width <= 0 || !shownWhole(c)) continue
                    const left = strip.x + c.x - contentX
                    first = Math.min(first, left)
                    last = Math.max(last, left + c.width)
                }
                wholeStart = Math.min(first, last)
                wholeEnd = last
                continuesLeft = contentX > originX + 0.5
                continuesRight = contentX + width < originX + contentWidth - 0.5
            }
            // The strip opens at its start in either direction: Home beside the brand.
            function showStart() {
                contentX = L10n.isRtl ? Math.max(0, contentWidth - width) : 0
                revealSelected()
                measureEdges()
            }
            function revealSelected() {
                for (let i = 0; i < strip.children.length; ++i) {
                    const c = strip.children[i]
                    if (!c.visible || c.objectName !== "top_bar_tab_" + selectedSection) continue
                    const left = strip.x + c.x
                    if (left < contentX)
                        contentX = left
                    else if (left + c.width > contentX + width)
                        contentX = Math.min(left, left + c.width - width)
                }
            }
            onWidthChanged: Qt.callLater(showStart)
            onContentWidthChanged: Qt.callLater(showStart)
            onContentXChanged: Qt.callLater(measureEdges)
            onSelectedSectionChanged: Qt.callLater(revealSelected)
            Connections {
                target: L10n
                function onLanguageChanged() { Qt.callLater(middle.showStart) }
            }
            Component.onCompleted: Qt.callLater(showStart)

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
                    onPositioningComplete: Qt.callLater(middle.measureEdges)

                    TopBarTab {
                        id: homeTab
                        objectName: "top_bar_home_button"
                        opacity: middle.shownWhole(homeTab) ? 1 : 0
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
                            opacity: middle.shownWhole(sectionTab) ? 1 : 0
                            text: modelData.label
                            glyph: modelData.glyph
                            count: modelData.count
                            selected: modelData.selected
                            onClicked: bar.viewModel.selectTab(modelData.section)
                        }
                    }
                    SourceStatusChip {
                        id: sourceChip
                        opacity: middle.shownWhole(sourceChip) ? 1 : 0
                        visible: bar.barState.hasPlaylist
                        anchors.verticalCenter: parent.verticalCenter
                        barState: bar.barState
                        onRenameRequested: bar.viewModel.renameActiveSource()
                    }
                    CompanionButton {
                        id: reloadButton
                        objectName: "top_bar_companion_reload_button"
                        opacity: middle.shownWhole(reloadButton) ? 1 : 0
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
                        opacity: middle.shownWhole(deviceButton) ? 1 : 0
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

    // Where the strip continues past an edge, its last whole control fades out.
    Item {
        objectName: "top_bar_strip_fades"
        x: row.x + middle.x
        y: row.y + middle.y
        width: middle.width
        height: middle.height

        Rectangle {
            objectName: "top_bar_strip_fade_left"
            visible: middle.continuesLeft
            x: middle.wholeStart
            width: 28
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.chrome }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        Rectangle {
            objectName: "top_bar_strip_fade_right"
            visible: middle.continuesRight
            x: middle.wholeEnd - width
            width: 28
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Theme.chrome }
            }
        }
    }
}
