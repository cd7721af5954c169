import QtQuick
import Nimbral

// The live channel's programme now and next over the bar, with the progress of the one airing. Unlike the
// bar's seek bar and control row it reads in the UI's direction: NOW at the start edge, the guide link at the
// end; only its progress bar fills from the left in every language.
Rectangle {
    id: strip

    required property transportBarState st
    property real progress: 0
    signal openGuide()

    objectName: "stage_live_epg_strip"
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    implicitHeight: content.implicitHeight + 12
    radius: 8
    color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.85)
    border.width: 1
    border.color: Theme.hairline

    component Tag: Rectangle {
        property alias text: label.value
        property color tint
        property bool raisedFill: false
        implicitWidth: label.implicitWidth + 12
        implicitHeight: label.implicitHeight + 4
        radius: 4
        color: raisedFill ? Theme.raised : Qt.rgba(tint.r, tint.g, tint.b, 0.2)
        border.width: 1
        border.color: raisedFill ? Theme.outline : Qt.rgba(tint.r, tint.g, tint.b, 0.6)
        AppText {
            id: label
            anchors.centerIn: parent
            role: TextRole.BadgeCompact
            color: parent.raisedFill ? Theme.secondaryText : parent.tint
        }
    }

    Column {
        id: content
        x: 10
        y: 6
        width: parent.width - 20
        spacing: 6

        // The gaps are items of their own, so the widths given to the two titles add up to the line.
        Row {
            id: line
            width: parent.width

            readonly property real linkWidth: link.visible ? 10 + link.implicitWidth : 0
            readonly property real tagsWidth: (nowTag.visible ? nowTag.width + 8 : 0)
                                              + (nextTag.visible ? nextTag.width + 8 : 0)
                                              + (nowTag.visible && nextTag.visible ? 14 : 0)
            readonly property real free: Math.max(0, width - linkWidth - tagsWidth
                                                     - (busy.visible ? busy.width + 8 : 0))

            GlyphItem {
                id: busy
                anchors.verticalCenter: parent.verticalCenter
                visible: strip.st.noProgramText.length > 0
                width: 18
                height: 18
                glyph: GlyphItem.EventBusy
                color: Theme.secondaryText
            }
            Item { width: 8; height: 1; visible: busy.visible }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                visible: busy.visible
                width: line.free
                value: strip.st.noProgramText
                color: Theme.secondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Tag {
                id: nowTag
                objectName: "stage_live_now_tag"
                anchors.verticalCenter: parent.verticalCenter
                visible: strip.st.hasNowProgram
                text: strip.st.nowTag
                tint: Theme.success
            }
            Item { width: 8; height: 1; visible: nowTag.visible }
            AppText {
                objectName: "stage_live_now_text"
                anchors.verticalCenter: parent.verticalCenter
                visible: strip.st.hasNowProgram
                width: line.free * (strip.st.hasNextProgram ? 3 / 5 : 1)
                value: strip.st.nowText
                color: Theme.primaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item { width: 14; height: 1; visible: nowTag.visible && nextTag.visible }
            Tag {
                id: nextTag
                objectName: "stage_live_next_tag"
                anchors.verticalCenter: parent.verticalCenter
                visible: strip.st.hasNextProgram
                text: strip.st.nextTag
                raisedFill: true
            }
            Item { width: 8; height: 1; visible: nextTag.visible }
            AppText {
                objectName: "stage_live_next_text"
                anchors.verticalCenter: parent.verticalCenter
                visible: strip.st.hasNextProgram
                width: line.free * (strip.st.hasNowProgram ? 2 / 5 : 1)
                value: strip.st.nextText
                color: Theme.secondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item { width: 10; height: 1; visible: link.visible }
            TextButton {
                id: link
                objectName: "stage_now_next_open_guide_button"
                anchors.verticalCenter: parent.verticalCenter
                visible: strip.st.openGuideLinkShown
                glyph: GlyphItem.Calendar
                glyphSize: 14
                text: strip.st.openGuideLabel
                padding: 2
                onClicked: strip.openGuide()
            }
        }

        Rectangle {
            objectName: "stage_live_progress"
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            visible: strip.st.hasNowProgram
            width: parent.width
            height: 3
            radius: 1.5
            color: Theme.outline
            Rectangle {
                objectName: "stage_live_progress_fill"
                width: parent.width * Math.max(0, Math.min(1, strip.progress))
                height: parent.height
                radius: 1.5
                color: Theme.accent
            }
        }
    }
}
