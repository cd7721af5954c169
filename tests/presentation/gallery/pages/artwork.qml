import QtQuick
import Nimbral

// Channel logos (loaded, monogram, active), poster placeholders in the small, medium and large classes,
// loaded posters square and rounded, and the poster size selector.
GalleryFrame {
    id: page

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24

        Row {
            spacing: 14
            Repeater {
                model: page.fixture.logos
                delegate: ChannelLogo {
                    required property var modelData
                    source: modelData.source
                    monogram: modelData.monogram
                    active: modelData.active
                }
            }
        }

        Row {
            spacing: 18
            Repeater {
                model: page.fixture.posters
                delegate: PosterArtwork {
                    required property var modelData
                    width: modelData.cacheWidth / 2
                    height: width * 1.5
                    source: modelData.source
                    imageCached: true
                    monogram: modelData.monogram
                    title: modelData.title
                    subtitle: modelData.subtitle
                    borderRadius: modelData.radius
                    cacheWidth: modelData.cacheWidth
                }
            }
        }

        Row {
            spacing: 24
            PosterSizeSelector {
                keyPrefix: "movies"
                values: page.fixture.moviesSizes
            }
            PosterSizeSelector {
                keyPrefix: "series"
                values: page.fixture.seriesSizes
            }
        }
    }
}
