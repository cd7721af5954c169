import QtQuick
import Nimbral

// The series catalogue of the workspace, with the open series' details page when the home screen gives
// the page's view model.
CatalogPane {
    id: pane

    property SeriesDetailsViewModel detailsViewModel: null

    detailsPage: detailsViewModel ? seriesPage : null

    Component {
        id: seriesPage
        SeriesDetailsPage {
            viewModel: pane.detailsViewModel
            paneActive: pane.paneActive
        }
    }
}
