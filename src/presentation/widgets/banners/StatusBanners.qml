import QtQuick
import QtQuick.Layouts
import Nimbral

// The banners between the top bar and the workspace, top to bottom: the running import, the import error
// or else the refresh error, the remembered library that cannot be read, changes that could not be saved, and
// the partial sections warning.
ColumnLayout {
    id: banners

    required property BannersViewModel viewModel
    readonly property bannersState bannerState: viewModel.state

    objectName: "status_banners"
    spacing: 0

    Rectangle {
        objectName: "playlist_loading_banner"
        visible: banners.bannerState.showLoading
        Layout.fillWidth: true
        implicitHeight: loadingRow.implicitHeight + 16
        color: Theme.chrome

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        RowLayout {
            id: loadingRow

            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            spacing: 12

            ImportPhaseStepper {
                Layout.fillWidth: true
                values: banners.bannerState.stepper
                compact: true
            }
            TextButton {
                objectName: "playlist_loading_cancel_button"
                glyph: GlyphItem.Cross
                text: banners.bannerState.cancelLabel
                onClicked: banners.viewModel.cancelLoad()
            }
        }
    }

    MessageBanner {
        objectName: "playlist_error_banner"
        visible: banners.bannerState.showImportError
        Layout.fillWidth: true
        tone: Theme.error
        glyph: GlyphItem.Warning
        message: banners.bannerState.importErrorText
        retryShown: banners.bannerState.importErrorRetry
        retryOutlined: true
        retryLabel: banners.bannerState.retryLabel
        dismissible: true
        onRetry: banners.viewModel.retryImport()
        onDismiss: banners.viewModel.dismissError()
    }

    MessageBanner {
        objectName: "background_refresh_error_banner"
        visible: banners.bannerState.showRefreshError
        Layout.fillWidth: true
        tone: Theme.warning
        glyph: GlyphItem.CloudOff
        message: banners.bannerState.refreshErrorText
        retryShown: banners.bannerState.refreshRetry
        retryLabel: banners.bannerState.retryLabel
        dismissible: true
        onRetry: banners.viewModel.retryRefresh()
        onDismiss: banners.viewModel.dismissError()
    }

    MessageBanner {
        objectName: "restore_failure_banner"
        visible: banners.bannerState.showRestoreFailure
        Layout.fillWidth: true
        tone: Theme.warning
        glyph: GlyphItem.Warning
        message: banners.bannerState.restoreFailureText
        retryShown: banners.bannerState.refreshRetry
        retryLabel: banners.bannerState.retryLabel
        onRetry: banners.viewModel.retryRefresh()
    }

    MessageBanner {
        objectName: "save_failure_banner"
        visible: banners.bannerState.showSaveFailure
        Layout.fillWidth: true
        tone: Theme.error
        glyph: GlyphItem.Warning
        message: banners.bannerState.saveFailureText
        dismissible: true
        onDismiss: banners.viewModel.dismissSaveFailure()
    }

    MessageBanner {
        objectName: "partial_section_warning_banner"
        visible: banners.bannerState.showPartial
        Layout.fillWidth: true
        tone: Theme.warning
        glyph: GlyphItem.InfoMark
        message: banners.bannerState.partialText
        retryShown: banners.bannerState.refreshRetry
        retryLabel: banners.bannerState.retryLabel
        onRetry: banners.viewModel.retryRefresh()
    }
}
