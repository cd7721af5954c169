import QtQml

// Holds an image source back while its list is being flung: a source that arrives then waits until the
// list settles; a source already loading or shown stays.
QtObject {
    property string source
    property bool deferring: false
    property string requested: ""

    function refresh() {
        if (!deferring)
            requested = source
        else if (requested !== source)
            requested = ""
    }

    onSourceChanged: refresh()
    onDeferringChanged: refresh()
    Component.onCompleted: refresh()
}
