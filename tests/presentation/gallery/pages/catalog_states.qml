import QtQuick
import Nimbral

// The movies pane loading, without search hits, with an empty category, without movies in the source, with
// the section's error, and with the error banner over its grid.
GalleryFrame {
    id: page

    Grid {
        anchors.fill: parent
        columns: 3
        spacing: 1

        Repeater {
            model: page.fixture.panes

            MoviesPane {
                required property var modelData
                width: (page.width - 2) / 3
                height: (page.height - 1) / 2
                viewModel: modelData
            }
        }
    }
}
