import QtQuick
import Nimbral

// The home screen with its real top bar, banners and welcome workspace; the other panes are labelled
// stand-ins.
GalleryFrame {
    id: page

    component SlotLabel: Rectangle {
        property string name
        color: Theme.canvas
        border.color: Theme.hairline
        border.width: 1

        AppText {
            anchors.centerIn: parent
            value: name
            role: TextRole.BodyMedium
            color: Theme.muted
        }
    }

    HomeScreen {
        anchors.fill: parent
        homeState: page.fixture.homeState
        workspace: page.fixture.workspace
        dialogRouter: page.fixture.dialogRouter
        topBar: Component {
            TopBar {
                viewModel: page.fixture.topBar
                Component.onCompleted: {
                    if (page.fixture.openSourcesMenu)
                        Qt.callLater(() => {
                            const button = findSourcesButton(this)
                            if (button) button.clicked()
                        })
                }
                function findSourcesButton(item) {
                    if (item.objectName === "top_bar_sources_menu_button") return item
                    for (let i = 0; i < item.children.length; ++i) {
                        const found = findSourcesButton(item.children[i])
                        if (found) return found
                    }
                    return null
                }
            }
        }
        banners: Component { StatusBanners { viewModel: page.fixture.banners } }
        welcomePane: Component { Welcome { viewModel: page.fixture.welcome } }
        categorySidebarPane: Component { SlotLabel { name: "category sidebar" } }
        channelListPane: Component { SlotLabel { name: "channel list" } }
        moviesPane: Component { SlotLabel { name: "movies" } }
        seriesPane: Component { SlotLabel { name: "series" } }
        homePane: Component { SlotLabel { name: "home" } }
        tvGuidePane: Component { SlotLabel { name: "tv guide" } }
        stagePane: Component { SlotLabel { name: "stage" } }
    }
}
