import QtQuick
import Nimbral

// The dashboard's header: brand, source name and refresh status at the start, the global controls at the
// end of the same line, or below it when both do not fit.
Item {
    id: header

    required property HomeDashboardViewModel viewModel
    readonly property homeHeaderState state: viewModel.header
    readonly property real controlsWidth: naturalWidth(controls)
    readonly property bool oneLine: leading.implicitWidth + 20 + controlsWidth <= width

    function naturalWidth(flow) {
        let total = 0
        let shown = 0
        for (let i = 0; i < flow.children.length; ++i) {
            const child = flow.children[i]
            if (!child.visible || child.width <= 0)
                continue
            total += child.width
            shown += 1
        }
        return total + Math.max(0, shown - 1) * flow.spacing
    }

    implicitHeight: oneLine ? Math.max(leading.height, controls.height) : leading.height + 16 + controls.height

    Row {
        id: leading
        width: Math.min(implicitWidth, header.width)
        x: header.LayoutMirroring.enabled ? header.width - width : 0
        y: header.oneLine ? Math.max(0, (controls.height - height) / 2) : 0
        spacing: 14

        BrandMarkItem {
            anchors.verticalCenter: parent.verticalCenter
            width: 50
            height: 50
            size: 50
            cornerRadius: 13
        }
        Column {
            id: titleColumn
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Row {
                spacing: 10

                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    value: header.state.displayName
                    role: TextRole.TitleMedium
                    color: Theme.accent
                }
                BuildBadge {
                    anchors.verticalCenter: parent.verticalCenter
                    compact: true
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 20
                    color: Theme.outline
                }
                AppText {
                    id: titleText
                    objectName: "home_playlist_name_heading"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(80, header.width - 50 - 14 - 260 - (rename.visible ? 40 : 0)))
                    value: header.state.title
                    ownDirection: true
                    role: TextRole.TitleMedium
                    maximumLineCount: 1
                    elide: Text.ElideRight

                    HoverHandler { id: titleHover }
                    ThemeToolTip {
                        visible: titleHover.hovered
                        delay: 400
                        text: header.state.title
                    }
                }
                RowIconButton {
                    id: rename
                    objectName: "home_rename_playlist_button"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: header.state.renameShown
                    width: 32
                    height: 32
                    glyph: GlyphItem.Edit
                    glyphColor: Theme.accent
                    toolTip: header.state.renameTooltip
                    onClicked: header.viewModel.renamePlaylist()
                }
            }

            Row {
                id: statusRow
                spacing: 10

                Rectangle {
                    width: kind.implicitWidth + 16
                    height: 24
                    radius: 12
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                    border.width: 1
                    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)

                    AppText {
                        id: kind
                        anchors.centerIn: parent
                        value: header.state.kindLabel
                        role: TextRole.CountCaption
                        color: Theme.accent
                    }
                }
                Row {
                    height: 24
                    spacing: 8

                    SearchProgressRing {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: header.state.busy
                        width: 14
                        height: 14
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !header.state.busy
                        width: 8
                        height: 8
                        radius: 4
                        color: header.state.statusDotColor
                    }
                    AppText {
                        objectName: "home_last_refresh_label"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, Math.max(120, header.width - 64 - kind.width - 60))
                        elide: Text.ElideRight
                        value: header.state.statusText
                        role: TextRole.SourceStatus
                        color: header.state.busy ? Theme.accent : Theme.secondaryText
                        maximumLineCount: 1
                    }
                }
            }
        }
    }

    Flow {
        id: controls
        width: header.oneLine ? header.controlsWidth + 1 : header.width
        x: header.oneLine ? (header.LayoutMirroring.enabled ? 0 : header.width - width) : 0
        y: header.oneLine ? 0 : leading.height + 16
        spacing: 10

        HomeHeaderButton {
            objectName: "home_cloud_reload_button"
            text: header.state.cloudReload.label
            toolTip: header.state.cloudReload.tooltip
            glyph: GlyphItem.CloudSync
            busy: header.state.cloudReload.busy
            onClicked: header.viewModel.reloadCloudPlaylists()
        }
        HomeHeaderButton {
            objectName: "home_account_device_button"
            text: header.state.accountDevice.label
            toolTip: header.state.accountDevice.tooltip
            glyph: GlyphItem.Devices
            onClicked: header.viewModel.openAccountDevice()
        }
        HomeHeaderButton {
            id: switcher
            objectName: "home_source_switcher_button"
            text: header.state.sourceSwitcher.label
            toolTip: header.state.sourceSwitcher.tooltip
            glyph: GlyphItem.SwapSources
            trailingGlyph: GlyphItem.ArrowDropDown
            onClicked: menu.open()

            SourceSwitcherMenu {
                id: menu
                objectName: "home_source_switcher_menu"
                entries: header.viewModel.switcher
                y: 44
                x: header.LayoutMirroring.enabled ? switcher.width - width : 0
                onChosen: value => header.viewModel.chooseSwitcherEntry(value)
            }
        }
        HomeHeaderButton {
            objectName: "home_global_search_button"
            text: header.state.globalSearch.label
            glyph: GlyphItem.Search
            onClicked: header.viewModel.openGlobalSearch()
        }
        HomeHeaderButton {
            objectName: "home_tv_guide_button"
            text: header.state.tvGuide.label
            glyph: GlyphItem.Calendar
            onClicked: header.viewModel.openTvGuide()
        }
        HomeHeaderButton {
            objectName: "home_refresh_button"
            text: header.state.refresh.label
            toolTip: header.state.refresh.tooltip
            glyph: GlyphItem.Renew
            busy: header.state.refresh.busy
            enabled: header.state.refresh.enabled
            onClicked: header.viewModel.refresh()
        }
        HomeHeaderButton {
            objectName: "home_manage_sources_button"
            text: header.state.manageSources.label
            glyph: GlyphItem.Folder
            onClicked: header.viewModel.manageSources()
        }
        HomeHeaderButton {
            objectName: "home_language_button"
            text: header.state.language.label
            toolTip: header.state.language.tooltip
            glyph: GlyphItem.Language
            onClicked: header.viewModel.openLanguagePicker()
        }
        HomeHeaderButton {
            objectName: "home_settings_button"
            text: header.state.settings.label
            glyph: GlyphItem.Settings
            glyphColor: Theme.secondaryText
            onClicked: header.viewModel.openSettings()
        }
    }
}
