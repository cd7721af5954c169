import QtQuick
import Nimbral

// What shows under the series' cast section: the loading block, the error block with its retry, the text
// for a series without seasons, or the season bar with the season's overview (and the text for a season
// without episodes). The episodes themselves are rows of the page's list.
Column {
    id: root

    required property SeriesDetailsViewModel viewModel
    readonly property seriesDetailsBody body: viewModel.body

    objectName: "series_details_body"

    // Centred blocks keep a little air around them.
    component CentredBlock: Column {
        topPadding: 28
        bottomPadding: 12
        spacing: 12
    }

    CentredBlock {
        x: 28
        width: root.width - 56
        objectName: "series_details_loading"
        visible: root.body.kind === SeriesDetailsViewModel.Loading

        SearchProgressRing {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
            lineWidth: 3
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: root.body.loadingText
            role: TextRole.BodyMedium
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }

    CentredBlock {
        x: 28
        width: root.width - 56
        objectName: "series_details_error"
        visible: root.body.kind === SeriesDetailsViewModel.Error

        GlyphItem {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            glyph: GlyphItem.ErrorMark
            color: Theme.error
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: root.body.errorTitle
            role: TextRole.TitleMedium
            wrapMode: Text.Wrap
        }
        AppText {
            objectName: "series_details_error_text"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: root.body.errorText
            role: TextRole.BodyMedium
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
        OutlinedButton {
            objectName: "series_details_retry_button"
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: GlyphItem.Renew
            text: root.body.retryLabel
            onClicked: root.viewModel.retry()
        }
    }

    CentredBlock {
        x: 28
        width: root.width - 56
        visible: root.body.kind === SeriesDetailsViewModel.NoSeasons

        AppText {
            objectName: "series_no_episodes_source"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: root.body.noSeasonsText
            role: TextRole.BodyMedium
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }

    SeriesSeasonBar {
        width: root.width
        visible: root.body.kind === SeriesDetailsViewModel.Season
        viewModel: root.viewModel
    }

    Item {
        // Not `visible ? …`: that is false while the pane is hidden, and the header must keep its height.
        readonly property bool shown: root.body.kind === SeriesDetailsViewModel.Season && root.body.overview.length > 0

        width: root.width
        visible: shown
        height: shown ? overview.implicitHeight + 14 : 0

        AppText {
            id: overview
            objectName: "series_season_overview"
            x: 28
            y: 14
            width: parent.width - 56
            value: root.body.overview
            ownDirection: true
            role: TextRole.BodyMedium
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    CentredBlock {
        x: 28
        width: root.width - 56
        visible: root.body.kind === SeriesDetailsViewModel.Season && root.body.noEpisodesText.length > 0

        AppText {
            objectName: "series_no_episodes_season"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            value: root.body.noEpisodesText
            role: TextRole.BodyMedium
            color: Theme.secondaryText
            wrapMode: Text.Wrap
        }
    }
}
