import QtQuick
import Nimbral

// The transport bar live with its strip, for a movie and wrapped when narrow; the full up-next prompt and
// the mini countdown card over stand-in stages; the track selector open over the page.
GalleryFrame {
    id: page

    readonly property bool settled: dialog.opened

    Column {
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 10

        TransportBar { width: parent.width; model: page.fixture.liveBar }
        TransportBar { width: parent.width; model: page.fixture.movieBar }

        Row {
            spacing: 10

            Rectangle {
                width: 420
                height: 260
                color: "#05070A"
                TransportBar { width: parent.width; anchors.bottom: parent.bottom; model: page.fixture.narrowBar }
            }
            Rectangle {
                width: 760
                height: 260
                color: "#05070A"
                UpNextPromptCard {
                    x: 16
                    y: 16
                    width: Math.min(implicitWidth, parent.width - 32)
                    model: page.fixture.fullCards
                }
                NextEpisodeCountdownCard {
                    x: 16
                    y: 130
                    width: Math.min(implicitWidth, parent.width - 32)
                    model: page.fixture.fullCards
                }
            }
        }
        Rectangle {
            id: miniStage
            width: 420
            height: 110
            color: "#05070A"
            NextEpisodeCountdownCard {
                x: 16
                y: 10
                width: parent.width - 32
                model: page.fixture.miniCards
            }
        }
    }

    TrackSelectorDialog {
        id: dialog
        model: page.fixture.tracks
        dim: false
        anchors.centerIn: undefined
        // Beside the mini card, which stays on the left in either language.
        x: 440
        y: page.height - height - 8
    }
    Component.onCompleted: Qt.callLater(dialog.open)
}
