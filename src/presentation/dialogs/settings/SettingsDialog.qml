import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects
import Nimbral

// The settings window: header, the sidebar of six pages, the active page in its own scroll view, and the
// footer. Its size follows the application window through the view model. The overlay is no child of the
// mirrored window content, so the window mirrors itself.
T.Popup {
    id: dialog

    required property SettingsWindowViewModel viewModel
    readonly property var texts: viewModel.texts
    readonly property var layout: viewModel.layout
    // Read below the popup, where an opener's override of the text scale is set.
    readonly property real textScale: windowContent.Display.textScale
    property real barrierOpacity: 0.6
    // For views that show the page scrolled (the gallery).
    readonly property Flickable pageScroller: pageScroller

    objectName: "nimbral_settings_dialog"
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 0
    width: layout.width
    height: layout.height
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    function reportWindow() {
        if (parent)
            viewModel.setWindowSize(parent.width, parent.height)
    }
    onParentChanged: reportWindow()
    onTextScaleChanged: viewModel.setTextScale(textScale)
    Component.onCompleted: {
        viewModel.setTextScale(textScale)
        reportWindow()
    }
    Connections {
        target: dialog.parent
        function onWidthChanged() { dialog.reportWindow() }
        function onHeightChanged() { dialog.reportWindow() }
    }
    onClosed: viewModel.dialogClosed()

    // Scrolls the page to show whole the control that holds the focus, its ring and a small gap with it; within a
    // list that scrolls by itself, the part of the control that list shows.
    function showFocused(focused) {
        const content = pageScroller.contentItem
        let up = focused
        while (up && up !== content)
            up = up.parent
        if (!up || focused === content)
            return
        const at = focused.mapToItem(content, 0, 0)
        let top = at.y
        let bottom = at.y + focused.height
        for (let inner = focused.parent; inner !== content; inner = inner.parent) {
            if (inner.contentY === undefined || inner.flicking === undefined || !inner.clip)
                continue
            const edge = inner.mapToItem(content, 0, 0).y
            top = Math.max(top, edge)
            bottom = Math.min(bottom, edge + inner.height)
        }
        bottom = Math.max(top, bottom)
        const gap = 12
        top = Math.max(0, top - gap)
        bottom = Math.min(pageScroller.contentHeight, bottom + gap)
        const room = pageScroller.height
        if (room <= 0 || (top >= pageScroller.contentY - 0.5 && bottom <= pageScroller.contentY + room + 0.5))
            return
        const lastTop = Math.max(0, pageScroller.contentHeight - room)
        const wanted = bottom - top > room || top < pageScroller.contentY ? top : bottom - room
        pageScroller.contentY = Math.min(lastTop, Math.max(0, wanted))
    }

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, dialog.barrierOpacity) }

    background: Item {
        DropShadow {
            anchors.fill: box
            source: box
            verticalOffset: 12
            radius: 28
            samples: 57
            color: Qt.rgba(0, 0, 0, 0.5)
        }
        Rectangle {
            id: box
            anchors.fill: parent
            radius: Theme.dialogRadius
            color: Theme.dialogBackground
            border.width: 1
            border.color: Theme.dialogBorder
        }
    }

    contentItem: FocusScope {
        id: windowContent

        readonly property var shownIn: Window.window

        focus: true
        LayoutMirroring.enabled: L10n.isRtl
        LayoutMirroring.childrenInherit: true

        // The page follows the focus that Tab moves through it.
        Connections {
            target: dialog.visible ? windowContent.shownIn : null
            function onActiveFocusItemChanged() {
                const focused = windowContent.shownIn.activeFocusItem
                if (focused)
                    dialog.showFocused(focused)
            }
        }

        Item {
            id: header
            x: 20
            width: parent.width - 40
            height: Math.max(heading.implicitHeight, 38) + 32

            Rectangle {
                id: tile
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 38
                height: 38
                radius: 10
                color: Theme.accentTinted
                GlyphItem {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    glyph: GlyphItem.Settings
                    color: Theme.accent
                }
            }
            Column {
                id: heading
                anchors.left: tile.right
                anchors.leftMargin: 12
                anchors.right: closeButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                AppText {
                    width: parent.width
                    value: dialog.texts.title
                    role: TextRole.TitleMedium
                    elide: Text.ElideRight
                }
                AppText {
                    width: parent.width
                    value: dialog.texts.subtitle
                    role: TextRole.BodySmall
                    wrapMode: Text.Wrap
                }
            }
            IconButton {
                id: closeButton
                objectName: "close_settings_dialog_button"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: GlyphItem.Cross
                glyphSize: 20
                padding: 6
                onClicked: dialog.viewModel.close()

                ThemeToolTip {
                    visible: closeButton.hovered
                    text: dialog.texts.closeTooltip
                }
            }
        }
        Rectangle {
            id: topDivider
            anchors.top: header.bottom
            width: parent.width
            height: 1
            color: Theme.hairline
        }

        Item {
            id: body
            anchors.top: topDivider.bottom
            anchors.bottom: bottomDivider.top
            width: parent.width

            Rectangle {
                id: sidebar
                anchors.left: parent.left
                width: dialog.layout.sidebarWidth
                height: parent.height
                color: Qt.rgba(0, 0, 0, 0.18)

                Flickable {
                    id: sidebarScroller
                    anchors.fill: parent
                    contentHeight: entries.implicitHeight + 28
                    clip: true
                    interactive: contentHeight > height
                    boundsBehavior: Flickable.StopAtBounds

                    Column {
                        id: entries
                        x: 10
                        y: 14
                        width: sidebarScroller.width - 20
                        spacing: 4

                        Repeater {
                            model: dialog.viewModel.sections
                            SettingsSidebarItem {
                                required property var modelData
                                required property int index
                                objectName: modelData.navKey
                                width: entries.width
                                glyph: modelData.glyph
                                label: modelData.label
                                selected: modelData.selected
                                attention: modelData.attention
                                onClicked: dialog.viewModel.selectSection(index)
                            }
                        }
                    }
                }
            }
            Rectangle {
                id: separator
                anchors.left: sidebar.right
                width: 1
                height: parent.height
                color: Theme.hairline
            }
            Flickable {
                id: pageScroller
                objectName: "settings_page_scroller"
                anchors.left: separator.right
                anchors.right: parent.right
                height: parent.height
                contentWidth: width
                contentHeight: page.implicitHeight + 2 * dialog.layout.pagePadding
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                T.ScrollBar.vertical: ThemeScrollBar { visible: pageScroller.contentHeight > pageScroller.height }

                Loader {
                    id: page
                    x: dialog.layout.pagePadding
                    y: dialog.layout.pagePadding
                    width: pageScroller.width - 2 * dialog.layout.pagePadding
                    sourceComponent: dialog.viewModel.activeSection === 0 ? sourcesPage
                                   : dialog.viewModel.activeSection === 1 ? playbackPage
                                   : dialog.viewModel.activeSection === 2 ? audioSubtitlesPage
                                   : dialog.viewModel.activeSection === 3 ? appearancePage
                                   : dialog.viewModel.activeSection === 4 ? aboutPage : advancedPage
                }
                // Each page starts at its top.
                Connections {
                    target: dialog.viewModel
                    function onActiveSectionChanged() { pageScroller.contentY = 0 }
                }
            }
        }

        Rectangle {
            id: bottomDivider
            anchors.bottom: footer.top
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        Item {
            id: footer
            anchors.bottom: parent.bottom
            x: 20
            width: parent.width - 40
            height: doneButton.implicitHeight + 24

            AppText {
                anchors.left: parent.left
                anchors.right: doneButton.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                value: dialog.texts.footer
                role: TextRole.BodySmall
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            FilledButton {
                id: doneButton
                objectName: "done_settings_dialog_button"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.texts.done
                onClicked: dialog.viewModel.close()
            }
        }

        Rectangle {
            objectName: "settings_notice"
            visible: dialog.viewModel.notices.text.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: bottomDivider.top
            anchors.bottomMargin: 16
            width: Math.min(parent.width - 48, noticeText.implicitWidth + 32)
            height: noticeText.implicitHeight + 20
            radius: 8
            color: Theme.raised
            border.width: 1
            border.color: Theme.outline

            AppText {
                id: noticeText
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.parent.width - 80)
                value: dialog.viewModel.notices.text
                role: TextRole.BodyMedium
                wrapMode: Text.Wrap
            }
        }
    }

    Component {
        id: sourcesPage
        SourcesPage {
            objectName: "settings_section_sources"
            viewModel: dialog.viewModel.sourcesPage
        }
    }
    Component {
        id: playbackPage
        PlaybackPage {
            objectName: "settings_section_playback"
            viewModel: dialog.viewModel.playbackPage
        }
    }
    Component {
        id: advancedPage
        AdvancedPage {
            objectName: "settings_section_advanced"
            viewModel: dialog.viewModel.advancedPage
        }
    }
    Component {
        id: audioSubtitlesPage
        AudioSubtitlesPage {
            objectName: "settings_section_audio_subtitles"
            viewModel: dialog.viewModel.audioSubtitlesPage
            dropdownsStacked: dialog.viewModel.isDropdownStacked(width)
        }
    }
    Component {
        id: appearancePage
        AppearancePage {
            objectName: "settings_section_appearance"
            viewModel: dialog.viewModel.appearancePage
            dropdownsStacked: dialog.viewModel.isDropdownStacked(width)
        }
    }
    Component {
        id: aboutPage
        AboutPage {
            objectName: "settings_section_about"
            viewModel: dialog.viewModel.aboutPage
        }
    }
}
