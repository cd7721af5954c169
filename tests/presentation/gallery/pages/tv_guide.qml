import QtQuick
import Nimbral

// The TV guide pane on today's date at a fixed clock, scrolled to now, with its toolbar, both banners, the
// details and the diagnostics panels.
GalleryFrame {
    id: page

    TvGuidePane {
        anchors.fill: parent
        viewModel: page.fixture.guide
        toolbarModel: page.fixture.toolbar
        diagnosticsModel: page.fixture.diagnostics
        detailsModel: page.fixture.details
    }
}
