import QtQuick
import QtQuick.Layouts
import Nimbral

// The TV guide: the toolbar, banners and panels above the grid of channels and the day's programmes.
Rectangle {
    id: pane

    required property GuideViewModel viewModel
    // The toolbar, banners and empty state; the grid stands alone without it.
    property GuideToolbarViewModel toolbarModel: null
    property GuideDiagnosticsViewModel diagnosticsModel: null
    property GuideDetailsViewModel detailsModel: null
    property bool paneActive: true

    objectName: "dedicated_tv_guide_pane"
    color: Theme.canvas

    // The size may come before the view model when both are given at creation.
    onWidthChanged: if (viewModel) viewModel.setPaneSize(width, height)
    onHeightChanged: if (viewModel) viewModel.setPaneSize(width, height)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The guide toolbar, the error and stale banners, the details and the diagnostics panels.
        ColumnLayout {
            objectName: "tv_guide_toolbar_slot"
            Layout.fillWidth: true
            Layout.fillHeight: false
            spacing: 0
            visible: pane.toolbarModel !== null

            Loader {
                Layout.fillWidth: true
                active: pane.toolbarModel !== null
                sourceComponent: GuideToolbar {
                    viewModel: pane.toolbarModel
                    guide: pane.viewModel
                }
            }
            GuideBanner {
                objectName: "tv_guide_error_banner"
                Layout.fillWidth: true
                message: pane.toolbarModel ? pane.toolbarModel.state.errorText : ""
                retryLabel: pane.toolbarModel ? pane.toolbarModel.state.retryLabel : ""
                retryName: "tv_guide_retry_button"
                onRetry: pane.toolbarModel.refresh()
            }
            GuideBanner {
                objectName: "tv_guide_stale_banner"
                Layout.fillWidth: true
                message: pane.toolbarModel ? pane.toolbarModel.state.staleText : ""
                glyph: GlyphItem.History
                tint: Theme.warning
                tintOpacity: 0.12
                verticalPadding: 7
                iconSpacing: 8
                retryLabel: pane.toolbarModel ? pane.toolbarModel.state.retryLabel : ""
                onRetry: pane.toolbarModel.refresh()
            }
            Loader {
                Layout.fillWidth: true
                active: pane.detailsModel !== null
                sourceComponent: GuideDetailsPanel {
                    viewModel: pane.detailsModel
                }
            }
            Loader {
                Layout.fillWidth: true
                active: pane.diagnosticsModel !== null
                sourceComponent: GuideDiagnosticsPanel {
                    viewModel: pane.diagnosticsModel
                }
            }
        }
        GuideGrid {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: pane.viewModel.frame.hasChannels
            viewModel: pane.viewModel
            paneActive: pane.paneActive
        }
        // The empty state of a guide without channels.
        Loader {
            objectName: "tv_guide_empty_state_slot"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !pane.viewModel.frame.hasChannels
            active: visible && pane.toolbarModel !== null
            sourceComponent: GuideEmptyState {
                viewModel: pane.toolbarModel
                guide: pane.viewModel
            }
        }
    }

    // At the first frame, once the layouts have given the grid its size. (Not frameSwapped: it comes from
    // the render thread.)
    Connections {
        id: firstFrame
        target: pane.Window.window
        function onAfterAnimating() {
            firstFrame.enabled = false
            pane.viewModel.paneShown()
        }
    }

    Component.onCompleted: viewModel.setPaneSize(width, height)
    Component.onDestruction: viewModel.paneDestroyed()
}
