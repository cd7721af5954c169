import QtQuick
import Nimbral

// The global search twice: the browse lists of the empty query, and a query's results.
GalleryFrame {
    id: page

    GlobalSearchDialog {
        viewModel: page.fixture.browse
        modal: false
        dim: false
        x: 20
        y: 20
        width: 740
        height: page.height - 40
    }
    GlobalSearchDialog {
        viewModel: page.fixture.query
        modal: false
        dim: false
        x: page.width - width - 20
        y: 20
        width: 740
        height: page.height - 40
    }
}
