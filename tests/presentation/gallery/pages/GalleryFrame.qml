import QtQuick
import Nimbral

// The ground of every page: the canvas colour, and the UI's mirroring for the whole page.
Rectangle {
    required property var fixture

    color: Theme.canvas
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
}
