import QtQuick
import Nimbral

// Holds a pane's place until the pane itself is built: an opaque, empty surface (users never see slot names),
// so a pane below stays hidden.
Rectangle {
    property bool paneActive: false
    color: Theme.canvas
}
