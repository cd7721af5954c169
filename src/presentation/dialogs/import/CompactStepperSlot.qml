import QtQuick
import Nimbral

// Stand-in for the compact import phase stepper until it lands: the detail line alone.
Item {
    objectName: "import_phase_stepper_placeholder"

    property int phase: 0
    property string detail

    implicitHeight: detailText.implicitHeight

    AppText {
        id: detailText
        width: parent.width
        value: parent.detail
        role: TextRole.BodySmall
        color: Theme.secondaryText
        wrapMode: Text.Wrap
    }
}
