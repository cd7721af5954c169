import QtQuick
import Nimbral

// The movies catalogue of the workspace, with the open movie's details page when the home screen gives
// the page's view model.
CatalogPane {
    id: pane

    property MovieDetailsViewModel detailsViewModel: null

    detailsPage: detailsViewModel ? moviePage : null

    Component {
        id: moviePage
        MovieDetailsPage {
            viewModel: pane.detailsViewModel
            paneActive: pane.paneActive
        }
    }
}
