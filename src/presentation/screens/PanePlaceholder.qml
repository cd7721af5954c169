import QtQuick
import Nimbral

// Holds a pane's place until the pane itself is built: an opaque surface named after its slot, so a pane
// below stays hidden.
Rectangle {
    property bool paneActive: false
    // The slot is the loader itself when it is named, else the item holding it.
    readonly property string slotName: !parent ? "" : parent.objectName !== "" ? parent.objectName
                                                                                : parent.parent ? parent.parent.objectName : ""

    color: Theme.canvas

    AppText {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 16)
        elide: Text.ElideRight
        value: parent.slotName
        role: TextRole.BodyMedium
        color: Theme.muted
    }
}
