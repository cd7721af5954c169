import QtQuick
import Nimbral

// The Sources / Accounts page: add buttons and refresh, the saved source cards, the guide card and the note.
Column {
    id: page

    required property SourcesPageViewModel viewModel
    readonly property var texts: viewModel.texts
    readonly property var state: viewModel.state

    spacing: 0

    SettingsSectionTitle {
        width: parent.width
        title: page.texts.title
        subtitle: page.texts.subtitle
    }
    Item { width: 1; height: 16 }
    Flow {
        width: parent.width
        spacing: 10

        FilledButton {
            objectName: "settings_add_xtream_button"
            text: page.texts.addXtream
            glyph: GlyphItem.Server
            onClicked: page.viewModel.addXtreamAccount()
        }
        OutlinedButton {
            objectName: "settings_add_m3u_button"
            text: page.texts.importM3u
            glyph: GlyphItem.Playlist
            onClicked: page.viewModel.importPlaylist()
        }
        OutlinedButton {
            objectName: "settings_open_direct_stream_button"
            text: page.texts.directStream
            glyph: GlyphItem.Play
            onClicked: page.viewModel.openDirectStream()
        }
        OutlinedButton {
            id: refreshButton
            objectName: "settings_refresh_active_source_button"
            visible: page.state.showsRefresh
            enabled: !page.state.refreshing
            text: page.state.refreshLabel
            glyph: page.state.refreshing ? GlyphItem.None : GlyphItem.Renew
            leftPadding: page.state.refreshing ? metrics.paddingHorizontal + 22 : metrics.paddingHorizontal
            onClicked: page.viewModel.refreshActiveSource()

            SearchProgressRing {
                visible: page.state.refreshing
                x: refreshButton.mirrored ? refreshButton.width - refreshButton.metrics.paddingHorizontal - width
                                          : refreshButton.metrics.paddingHorizontal
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
            }
        }
    }
    Item { width: 1; height: 18 }
    Column {
        width: parent.width
        spacing: 12

        Repeater {
            model: page.viewModel.cards
            SourceCard {
                width: parent.width
                texts: page.texts
                onUse: id => page.viewModel.use(id)
                onRename: id => page.viewModel.rename(id)
                onRefresh: id => page.viewModel.refresh(id)
                onEdit: id => page.viewModel.edit(id)
                onRemove: id => page.viewModel.remove(id)
            }
        }
        SettingsCard {
            objectName: "settings_sources_empty_card"
            visible: page.state.showsEmpty
            width: parent.width
            verticalPadding: 24

            Column {
                width: parent.width
                spacing: 8

                GlyphItem {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 44
                    height: 44
                    glyph: GlyphItem.Playlist
                    color: Theme.muted
                }
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    value: page.texts.emptyTitle
                    role: TextRole.TitleSmall
                    wrapMode: Text.Wrap
                }
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    value: page.texts.emptyHint
                    role: TextRole.BodySmall
                    wrapMode: Text.Wrap
                }
            }
        }
        SettingsGroupCard {
            objectName: "settings_guide_feed_card"
            visible: page.state.showsGuideCard
            width: parent.width
            title: page.texts.guideTitle
            subtitle: page.state.guideSubtitle
            // English for a playlist, translated for an Xtream account.
            subtitleOwnDirection: true
            trailing: OutlinedButton {
                objectName: "settings_configure_xmltv_button"
                text: page.texts.configureGuide
                glyph: GlyphItem.Calendar
                onClicked: page.viewModel.configureGuideFeed()
            }
        }
        Row {
            width: parent.width
            spacing: 8

            GlyphItem {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                glyph: GlyphItem.LockClosed
                color: "#10B981"
            }
            AppText {
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                value: page.texts.note
                role: TextRole.BodySmall
                wrapMode: Text.Wrap
            }
        }
    }
}
