import QtQuick
import Nimbral

// The cast section with an overflowing portrait row, name-only pills, the information strip and the open
// media panel; beside it the synopsis of failed details with its retry button.
GalleryFrame {
    id: page

    Row {
        anchors.fill: parent
        spacing: 24

        CastAndInformationSection {
            width: 820
            viewModel: page.fixture.cast
        }
        CinematicDetailsHero {
            width: 540
            viewModel: page.fixture.failed
        }
    }
}
