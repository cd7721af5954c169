import QtQuick
import Nimbral

// The common settings panel: a rounded card with a thin border on the raised surface.
Rectangle {
    id: card

    property real horizontalPadding: 16
    property real verticalPadding: 16
    default property alias content: body.data

    implicitHeight: body.implicitHeight + 2 * verticalPadding
    radius: 12
    color: Theme.raised
    border.width: 1
    border.color: Theme.hairline

    Column {
        id: body
        x: card.horizontalPadding
        y: card.verticalPadding
        width: card.width - 2 * card.horizontalPadding
    }
}
