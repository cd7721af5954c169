import QtQuick
import Nimbral

// The home dashboard at 879 (cards in a column) and 880 (cards in a row) with the notice, the now-playing
// banner, the continue-watching shelf and the subscription card.
GalleryFrame {
    id: page

    Row {
        anchors.fill: parent
        spacing: 0

        HomeDashboard {
            width: 879
            height: parent.height
            viewModel: page.fixture.narrow
        }
        Rectangle {
            width: 21
            height: parent.height
            color: Theme.hairline
        }
        HomeDashboard {
            width: 880
            height: parent.height
            viewModel: page.fixture.wide
        }
    }
}
