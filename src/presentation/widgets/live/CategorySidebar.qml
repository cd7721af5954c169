import QtQuick
import Nimbral

// The first column of every section: header with the category count, the category tiles, and the
// section's total in the footer. It keeps its scroll position per section through its view model.
Rectangle {
    id: root

    required property CategorySidebarViewModel viewModel

    color: Theme.chrome

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.hairline
    }

    Item {
        anchors.fill: parent
        anchors.rightMargin: 1

        Row {
            id: header
            x: 14
            height: 52
            spacing: 8

            GlyphItem {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                glyph: GlyphItem.Folder
                color: Theme.accent
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                value: root.viewModel.texts.title
                role: TextRole.TitleSmall
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 12
                height: 20
                radius: 4
                color: Theme.raised
                border.width: 1
                border.color: Theme.hairline

                AppText {
                    id: badgeText
                    objectName: "category_sidebar_count_badge"
                    anchors.centerIn: parent
                    value: root.viewModel.texts.countBadge
                    role: TextRole.TooltipLabel
                    font: Theme.fontAt(11.5, 600, Display.textScale)
                    color: Theme.secondaryText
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

        ListView {
            id: list
            objectName: "category_sidebar_list"
            anchors.top: topDivider.bottom
            anchors.bottom: bottomDivider.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 8
            visible: !root.viewModel.isEmpty
            clip: true
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.viewModel.rows

            delegate: CategoryTile {
                width: ListView.view.width
                height: 48
                viewModel: root.viewModel
            }

            onContentYChanged: root.viewModel.setScrollOffset(contentY - originY)
            Component.onCompleted: root.viewModel.setScrollOffset(0)

            ThemeScrollBar.vertical: ThemeScrollBar { }
        }

        Connections {
            target: root.viewModel
            function onJumpToTop() { list.contentY = list.originY }
            function onRestoreAfterLayout() { Qt.callLater(root.settleScroll) }
        }

        Column {
            objectName: "category_sidebar_empty_state"
            visible: root.viewModel.isEmpty
            anchors.centerIn: list
            spacing: 10

            GlyphItem {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28
                height: 28
                glyph: GlyphItem.FolderOff
                color: Theme.muted
            }
            AppText {
                objectName: "category_sidebar_empty_message"
                anchors.horizontalCenter: parent.horizontalCenter
                value: root.viewModel.texts.emptyMessage
                role: TextRole.BodySmall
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
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            height: 44

            AppText {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                value: root.viewModel.texts.footerLabel
                role: TextRole.BodySmall
            }
            AppText {
                objectName: "category_sidebar_footer_count"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                value: root.viewModel.texts.footerCount
                role: TextRole.TooltipLabel
                font: Theme.fontAt(14, 600, Display.textScale)
                color: Theme.primaryText
            }
        }
    }

    function settleScroll() {
        list.forceLayout()
        const maxOffset = Math.max(0, list.contentHeight + list.topMargin + list.bottomMargin - list.height)
        const target = root.viewModel.settleScroll(list.contentY - list.originY, maxOffset, root.visible && list.visible)
        if (target >= 0)
            list.contentY = list.originY + target
    }
}
