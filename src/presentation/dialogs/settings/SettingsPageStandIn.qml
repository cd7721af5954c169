import QtQuick
import Nimbral

// A page that a later piece of work fills: its heading only.
Column {
    property string title

    spacing: 16

    SettingsSectionTitle {
        width: parent.width
        title: parent.title
    }
}
