import QtQuick
import Nimbral

// The movies pane at medium posters beside the series pane at extra large posters.
GalleryFrame {
    id: page

    Row {
        anchors.fill: parent

        MoviesPane {
            width: 900
            height: parent.height
            viewModel: page.fixture.movies
        }
        Rectangle {
            width: 1
            height: parent.height
            color: Theme.hairline
        }
        SeriesPane {
            width: parent.width - 901
            height: parent.height
            viewModel: page.fixture.series
        }
    }
}
