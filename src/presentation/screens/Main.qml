import QtQuick
import QtQuick.Controls
import Nimbral

// The application's one window: the canvas, with the home screen mirrored for right-to-left languages.
ApplicationWindow {
    id: window

    required property Shell shell

    width: 1280
    height: 800
    color: Theme.canvas
    title: shell.applicationTitle
    background: Rectangle { color: Theme.canvas }

    Item {
        objectName: "app_root"
        anchors.fill: parent
        LayoutMirroring.enabled: L10n.isRtl
        LayoutMirroring.childrenInherit: true

        HomeScreen {
            anchors.fill: parent
            homeState: window.shell.homeScreen
            workspace: window.shell.workspace
            dialogRouter: window.shell.dialogRouter
            dialogs: window.shell.dialogs
            stagePane: Component {
                VideoStage { model: window.shell.panes.stage }
            }
            channelListPane: Component {
                ChannelListPane { viewModel: window.shell.panes.channelList }
            }
            categorySidebarPane: Component {
                CategorySidebar { viewModel: window.shell.panes.categorySidebar }
            }
            topBar: Component {
                TopBar { viewModel: window.shell.panes.topBar }
            }
            banners: Component {
                StatusBanners { viewModel: window.shell.panes.banners }
            }
            welcomePane: Component {
                Welcome { viewModel: window.shell.panes.welcome }
            }
            homePane: Component {
                HomeDashboard { viewModel: window.shell.panes.homeDashboard }
            }
            moviesPane: Component {
                MoviesPane {
                    id: moviesPane
                    viewModel: window.shell.panes.movies
                    detailsViewModel: window.shell.panes.movieDetails
                    continueWatchingShelf: Component {
                        ContinueWatchingShelf {
                            entries: moviesPane.viewModel.shelf
                            title: moviesPane.viewModel.texts.shelfTitle
                        }
                    }
                }
            }
            seriesPane: Component {
                SeriesPane {
                    id: seriesPane
                    viewModel: window.shell.panes.series
                    detailsViewModel: window.shell.panes.seriesDetails
                    continueWatchingShelf: Component {
                        ContinueWatchingShelf {
                            entries: seriesPane.viewModel.shelf
                            title: seriesPane.viewModel.texts.shelfTitle
                        }
                    }
                }
            }
            tvGuidePane: Component {
                TvGuidePane {
                    viewModel: window.shell.panes.tvGuide
                    toolbarModel: window.shell.panes.tvGuideToolbar
                    diagnosticsModel: window.shell.panes.tvGuideDiagnostics
                    detailsModel: window.shell.panes.tvGuideDetails
                }
            }
        }
    }
}
