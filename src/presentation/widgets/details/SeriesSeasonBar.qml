import QtQuick
import Nimbral

// The band above the episodes: the season drop-down and the season's episode count, with a rule below.
Item {
    id: root

    required property SeriesDetailsViewModel viewModel
    readonly property seriesDetailsBody body: viewModel.body

    objectName: "series_season_bar"
    implicitHeight: flow.implicitHeight + 24 + 1

    Flow {
        id: flow
        x: 28
        y: 12
        width: parent.width - 56
        spacing: 12

        Item {
            objectName: "series_season_dropdown_container"
            width: dropdown.width
            height: dropdown.height

            SeasonDropdown {
                id: dropdown
                width: implicitWidth
                model: root.body.seasonLabels
                shownIndex: root.body.seasonIndex
                accessibleName: root.body.seasonCountText
                onSeasonChosen: index => root.viewModel.selectSeason(index)
            }
        }
        Item {
            width: count.implicitWidth
            height: dropdown.height

            AppText {
                id: count
                objectName: "series_active_season_episode_count"
                anchors.verticalCenter: parent.verticalCenter
                value: root.body.episodeCountText
                role: TextRole.BodyMedium
                color: Theme.secondaryText
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        x: 28
        width: parent.width - 56
        height: 1
        color: Theme.hairline
    }
}
