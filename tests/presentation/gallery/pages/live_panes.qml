import QtQuick
import Nimbral

// The category sidebar and the channel list over live TV (playing, guide-selected and favourite channels,
// locked categories before the PIN), and over movies with the PIN entered beside the empty search.
GalleryFrame {
    id: page

    Row {
        anchors.fill: parent

        CategorySidebar {
            width: 240
            height: parent.height
            viewModel: page.fixture.liveSidebar
        }
        ChannelListPane {
            width: 350
            height: parent.height
            viewModel: page.fixture.liveList
        }
        CategorySidebar {
            width: 240
            height: parent.height
            viewModel: page.fixture.moviesSidebar
        }
        ChannelListPane {
            width: 350
            height: parent.height
            viewModel: page.fixture.emptyList
        }
    }
}
