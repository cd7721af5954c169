import QtQuick
import Nimbral

// One season's rows at a wide width and below the compact step: the playing episode with progress, an
// episode of unknown length with progress, a still of its own and plain rows.
GalleryFrame {
    id: page

    readonly property SeriesDetailsViewModel series: page.fixture.page

    Column {
        x: 24
        y: 16
        spacing: 24

        Repeater {
            model: [1000, 470]

            ListView {
                id: list
                required property int modelData
                readonly property episodeRowLayout rowLayout: page.series.episodeRowLayout(width - 24)
                width: modelData
                height: count * 98
                interactive: false
                model: page.series.episodes
                delegate: EpisodeRow {
                    width: list.width
                    height: 98
                    rows: page.series.episodes
                    layout: list.rowLayout
                }
            }
        }
    }
}
