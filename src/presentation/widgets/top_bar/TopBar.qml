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

                    TopBarTab {
                        objectName: "top_bar_home_button"
                        visible: bar.barState.hasPlaylist
                        text: bar.barState.homeLabel
                        glyph: GlyphItem.Home
                        onClicked: bar.viewModel.openHome()
                    }
                    Repeater {
                        model: bar.barState.hasPlaylist ? bar.barState.tabs : []

                        delegate: TopBarTab {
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
                        visible: bar.barState.hasPlaylist
                        anchors.verticalCenter: parent.verticalCenter
                        barState: bar.barState
                        onRenameRequested: bar.viewModel.renameActiveSource()
                    }
                    CompanionButton {
                        objectName: "top_bar_companion_reload_button"
                        implicitHeight: 36
                        glyph: GlyphItem.CloudSync
                        busy: bar.barState.companionSyncing
                        text: bar.barState.companionReloadLabel
                        toolTip: bar.barState.companionReloadTooltip
                        onClicked: bar.viewModel.reloadCompanion()
                    }
                    CompanionButton {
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
}
