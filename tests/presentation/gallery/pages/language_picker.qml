import QtQuick
import Nimbral

// The language picker with the page's language checked and focused, the third tile under the pointer.
GalleryFrame {
    id: page

    property bool settled: picker.scrollSettled

    LanguagePickerDialog {
        id: picker
        model: page.fixture.picker
        modal: false
        dim: false
        x: 60
        y: 40
        Component.onCompleted: Qt.callLater(open)
    }
}
