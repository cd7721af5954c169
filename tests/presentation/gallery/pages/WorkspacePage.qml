import QtQuick
import Nimbral

// The home screen with its pane slots, over the workspace its page arranged; each slot is labelled with its
// name so the page shows where the layout put it.
GalleryFrame {
    id: page

    component SlotLabel: Rectangle {
        property string name
        color: Theme.canvas
        border.color: Theme.muted
        border.width: 1

        Rectangle {
            anchors.centerIn: parent
            width: Math.min(label.implicitWidth + 24, parent.width - 8)
            height: Math.min(label.implicitHeight + 12, parent.height - 8)
            radius: 6
            color: Theme.surface

            AppText {
                id: label
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 8)
                elide: Text.ElideRight
                value: name
                role: TextRole.BodyMedium
                color: Theme.muted
            }
        }
    }

    HomeScreen {
        anchors.fill: parent
        homeState: page.fixture.homeState
        workspace: page.fixture.workspace
        dialogRouter: page.fixture.dialogRouter
        topBar: Component { SlotLabel { name: "top bar" } }
        welcomePane: Component { SlotLabel { name: "welcome" } }
        categorySidebarPane: Component { SlotLabel { name: "category sidebar" } }
        channelListPane: Component { SlotLabel { name: "channel list" } }
        moviesPane: Component { SlotLabel { name: "movies" } }
        seriesPane: Component { SlotLabel { name: "series" } }
        homePane: Component { SlotLabel { name: "home" } }
        tvGuidePane: Component { SlotLabel { name: "tv guide" } }
        stagePane: Component { SlotLabel { name: "stage" } }
    }
}
