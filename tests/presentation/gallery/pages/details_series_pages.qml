import QtQuick
import Nimbral

// The series details page while its episodes load, after they failed, and with saved progress on the
// episode that plays.
GalleryFrame {
    id: page

    Row {
        anchors.fill: parent
        spacing: 1

        SeriesDetailsPage {
            width: 520
            height: parent.height
            viewModel: page.fixture.loading
        }
        SeriesDetailsPage {
            width: 520
            height: parent.height
            viewModel: page.fixture.failed
        }
        SeriesDetailsPage {
            width: parent.width - 1042
            height: parent.height
            viewModel: page.fixture.watched
        }
    }
}
