import QtQuick
import Nimbral

// The top bar over a wide hero with its backdrop, saved progress and every button; below, a compact hero
// on the fallback glow while its details load.
GalleryFrame {
    id: page

    Column {
        width: parent.width
        spacing: 0

        CinematicDetailsTopBar {
            width: parent.width
            backLabel: page.fixture.backLabel
            title: page.fixture.title
        }
        CinematicDetailsHero {
            width: 1100
            viewModel: page.fixture.wide
        }
        Item { width: 1; height: 24 }
        CinematicDetailsTopBar {
            width: 540
            backLabel: page.fixture.seriesBackLabel
            title: page.fixture.seriesTitle
            chipText: page.fixture.seriesChip
        }
        CinematicDetailsHero {
            width: 540
            viewModel: page.fixture.compact
        }
    }
}
