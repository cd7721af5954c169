import QtQuick
import Nimbral

// The synopsis inside the hero: the loading row, the plot (three lines until expanded when long) or the
// fallback text, and the retry button while the details could not be fetched.
Column {
    id: root

    required property SynopsisViewModel viewModel
    readonly property synopsisState state: viewModel.state

    objectName: "details_synopsis_block"
    spacing: 8

    AppText {
        width: parent.width
        value: root.state.heading
        role: TextRole.TitleSmall
        color: Theme.secondaryText
    }

    Row {
        objectName: "details_synopsis_loading"
        width: parent.width
        visible: root.state.loading
        spacing: 10

        SearchProgressRing {
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 25
            value: root.state.loadingText
            role: TextRole.BodyMedium
            color: Theme.muted
            wrapMode: Text.Wrap
        }
    }

    AppText {
        objectName: "details_synopsis_text"
        width: parent.width
        visible: root.state.plot.length > 0
        value: root.state.plot
        ownDirection: true
        role: TextRole.BodyMedium
        color: Theme.secondaryText
        wrapMode: Text.Wrap
        // A fixed height: the direction mark of a right-to-left UI would give the first line a taller font.
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.round(font.pixelSize * 1.55)
        maximumLineCount: root.state.maximumLines > 0 ? root.state.maximumLines : 100000
        elide: Text.ElideRight
    }

    AppText {
        objectName: "details_synopsis_fallback"
        width: parent.width
        visible: root.state.fallback.length > 0
        value: root.state.fallback
        role: TextRole.BodyMedium
        color: Theme.muted
        wrapMode: Text.Wrap
    }

    TextButton {
        objectName: "details_synopsis_toggle"
        visible: root.state.toggleShown
        glyph: root.state.expanded ? GlyphItem.ChevronUp : GlyphItem.ChevronDown
        text: root.state.toggleLabel
        onClicked: root.viewModel.toggle()
    }

    OutlinedButton {
        objectName: "details_retry_metadata_button"
        visible: root.state.retryShown
        enabled: root.state.retryEnabled
        glyph: GlyphItem.Renew
        text: root.state.retryLabel
        onClicked: root.viewModel.retry()
    }
}
