import QtQuick
import Nimbral

// The one screen. Its stage scope takes the keyboard focus at start and encloses everything the screen
// shows, so focus handed back to the stage stays on the screen.
Item {
    id: screen

    required property HomeScreenState homeState

    FocusScope {
        id: stage
        objectName: "home_stage_focus"
        anchors.fill: parent
        focus: true

        Item {
            objectName: "home_workspace"
            anchors.fill: parent
        }
    }

    Component.onCompleted: homeState.registerStageScope(stage)
}
