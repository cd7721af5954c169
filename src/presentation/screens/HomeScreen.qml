import QtQuick
import QtQuick.Layouts
import Nimbral

// The one screen: the upper band over the workspace, which holds the welcome workspace in a clean
// installation, else the row of category sidebar, channel list and the stack of the five workspace panes.
// Its stage scope takes the keyboard focus at start and encloses everything the screen shows, so focus
// handed back to the stage stays on the screen.
Item {
    id: screen

    required property HomeScreenState homeState
    required property WorkspaceViewModel workspace
    required property DialogRouter dialogRouter
    // The dialog openers the panes call; absent where a page shows the screen without them.
    property HomeScreenDialogs dialogs: null

    // The panes; each slot shows a placeholder until its pane is given.
    property Component topBar: topBarPlaceholder
    property Component banners: null
    property Component welcomePane: placeholder
    property Component categorySidebarPane: placeholder
    property Component channelListPane: placeholder
    property Component moviesPane: placeholder
    property Component seriesPane: placeholder
    property Component homePane: placeholder
    property Component tvGuidePane: placeholder
    property Component stagePane: placeholder

    readonly property real topBarHeight: 58

    onWidthChanged: workspace.setWindowSize(width, height)
    onHeightChanged: workspace.setWindowSize(width, height)

    Component {
        id: placeholder

        PanePlaceholder {}
    }
    Component {
        id: topBarPlaceholder

        PanePlaceholder {
            color: Theme.chrome
        }
    }

    FocusScope {
        id: stage

        objectName: "home_stage_focus"
        anchors.fill: parent
        focus: true

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            ColumnLayout {
                objectName: "upper_band_slot"
                visible: screen.workspace.showUpperBand
                Layout.fillWidth: true
                Layout.fillHeight: false
                spacing: 0

                Loader {
                    objectName: "top_bar_slot"
                    Layout.fillWidth: true
                    Layout.preferredHeight: screen.topBarHeight
                    sourceComponent: screen.topBar
                }
                Loader {
                    objectName: "banners_slot"
                    Layout.fillWidth: true
                    Layout.preferredHeight: item ? item.implicitHeight : 0
                    sourceComponent: screen.banners
                }
            }

            Item {
                objectName: "nimbral_root_body_expanded"
                Layout.fillWidth: true
                Layout.fillHeight: true

                Loader {
                    objectName: "welcome_workspace_slot"
                    anchors.fill: parent
                    active: screen.workspace.showWelcome
                    sourceComponent: screen.welcomePane
                }

                // Dropped with all its panes while the welcome workspace shows, built afresh after.
                Loader {
                    objectName: "workspace_row_loader"
                    anchors.fill: parent
                    active: !screen.workspace.showWelcome
                    sourceComponent: row
                }
            }
        }
        // Overlays of the workspace lie above the panes.
        Item {
            objectName: "home_workspace"
            anchors.fill: parent
        }
    }

    Component {
        id: row

        RowLayout {
            objectName: "workspace_row"
            spacing: 0

            SidePane {
                objectName: "category_sidebar_side_pane"
                slotName: "category_sidebar_pane_slot"
                handleName: "category_sidebar_resize_handle"
                shown: screen.workspace.showSidebar
                paneWidth: screen.workspace.sidebarWidth
                tooltip: screen.workspace.sidebarHandleTooltip
                content: screen.categorySidebarPane
                onDragged: dx => screen.workspace.dragSidebar(dx)
            }
            SidePane {
                objectName: "channel_list_side_pane"
                slotName: "channel_list_pane_slot"
                handleName: "channel_list_resize_handle"
                shown: screen.workspace.showChannelList
                paneWidth: screen.workspace.channelListWidth
                tooltip: screen.workspace.channelListHandleTooltip
                content: screen.channelListPane
                onDragged: dx => screen.workspace.dragChannelList(dx)
            }
            Item {
                objectName: "nimbral_main_workspace_expanded"
                Layout.fillWidth: true
                Layout.fillHeight: true

                LazyPane {
                    objectName: "movies_pane_slot"
                    paneActive: screen.workspace.moviesActive
                    paneWidth: screen.workspace.moviesSize.width
                    paneHeight: screen.workspace.moviesSize.height
                    content: screen.moviesPane
                }
                LazyPane {
                    objectName: "series_pane_slot"
                    paneActive: screen.workspace.seriesActive
                    paneWidth: screen.workspace.seriesSize.width
                    paneHeight: screen.workspace.seriesSize.height
                    content: screen.seriesPane
                }
                LazyPane {
                    objectName: "home_dashboard_pane_slot"
                    paneActive: screen.workspace.homeActive
                    paneWidth: screen.workspace.homeSize.width
                    paneHeight: screen.workspace.homeSize.height
                    content: screen.homePane
                }
                LazyPane {
                    objectName: "tv_guide_pane_slot"
                    paneActive: screen.workspace.tvGuideActive
                    paneWidth: screen.workspace.tvGuideSize.width
                    paneHeight: screen.workspace.tvGuideSize.height
                    content: screen.tvGuidePane
                }
                LazyPane {
                    objectName: "stage_pane_slot"
                    buildWhenInactive: true
                    paneActive: screen.workspace.stageActive
                    paneWidth: screen.workspace.stageSize.width
                    paneHeight: screen.workspace.stageSize.height
                    content: screen.stagePane
                }
            }
        }
    }

    DialogHost {
        router: screen.dialogRouter
    }

    Component.onCompleted: {
        homeState.registerStageScope(stage)
        workspace.setWindowSize(width, height)
    }
}
