import QtQuick
import Nimbral

// The TV guide pane on today's date at a fixed clock, scrolled to now, with its toolbar, both banners and the
// diagnostics panel.
GalleryFrame {
    id: page

    TvGuidePane {
        anchors.fill: parent
        viewModel: page.fixture.guide
        toolbarModel: page.fixture.toolbar
        diagnosticsModel: page.fixture.diagnostics
    }
}
