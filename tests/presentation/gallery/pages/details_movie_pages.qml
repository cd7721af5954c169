import QtQuick
import Nimbral

// The movie details page while its details load, after they failed, and with saved progress while the
// movie plays (the media panel open).
GalleryFrame {
    id: page

    Row {
        anchors.fill: parent
        spacing: 1

        MovieDetailsPage {
            width: 520
            height: parent.height
            viewModel: page.fixture.loading
        }
        MovieDetailsPage {
            width: 520
            height: parent.height
            viewModel: page.fixture.failed
        }
        MovieDetailsPage {
            width: parent.width - 1042
            height: parent.height
            viewModel: page.fixture.watched
        }
    }
}
