import QtQuick
import Nimbral

// The TV guide pane on today's date at a fixed clock, scrolled to now.
GalleryFrame {
    id: page

    TvGuidePane {
        anchors.fill: parent
        viewModel: page.fixture.guide
    }
}
