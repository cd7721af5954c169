import QtQuick
import Nimbral

// The video stage in six states: slate with and without a playlist, opening and buffering in a row of
// small stages, then a failed stream counting down to its retry and the test clip playing under the banner.
GalleryFrame {
    id: page

    readonly property real smallWidth: (width - 40) / 4
    readonly property real smallHeight: 300
    readonly property real largeWidth: (width - 24) / 2
    readonly property real largeHeight: height - smallHeight - 24
    readonly property bool settled: fixture.playing.flags.activelyPlaying && fixture.playing.position.positionMs >= 400

    Column {
        x: 8
        y: 8
        spacing: 8

        Row {
            spacing: 8

            VideoStage { width: page.smallWidth; height: page.smallHeight; model: page.fixture.stages[0] }
            VideoStage { width: page.smallWidth; height: page.smallHeight; model: page.fixture.stages[1] }
            VideoStage { width: page.smallWidth; height: page.smallHeight; model: page.fixture.stages[2] }
            VideoStage { width: page.smallWidth; height: page.smallHeight; model: page.fixture.stages[3] }
        }
        Row {
            spacing: 8

            VideoStage { width: page.largeWidth; height: page.largeHeight; model: page.fixture.stages[4] }
            VideoStage { width: page.largeWidth; height: page.largeHeight; model: page.fixture.stages[5] }
        }
    }
}
