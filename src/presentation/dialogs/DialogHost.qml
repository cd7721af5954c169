import QtQuick
import QtQuick.Controls
import Nimbral

// Shows the router's dialogs as popups in the window overlay. The router calls present() and dismiss();
// a popup that closes by itself (a press outside, Escape) tells the router, which completes it.
Item {
    id: host

    required property DialogRouter router
    property var popups: ({})

    function present(id, source, key, component, viewModel, properties) {
        const factory = Qt.createComponent(source === "" ? "StubDialog.qml" : source)
        if (factory.status !== Component.Ready)
            return false
        const popup = factory.createObject(host.Overlay.overlay, {
            objectName: key,
            dialogId: id,
            router: host.router,
            component: component,
            viewModel: viewModel,
            properties: properties
        })
        if (!popup)
            return false
        popups[id] = popup
        popup.open()
        return true
    }

    function popupOf(id) {
        return popups[id] || null
    }

    function dismiss(id) {
        const popup = popups[id]
        delete popups[id]
        if (!popup)
            return
        popup.dismissed = true
        popup.close()
        popup.destroy()
    }

    Component.onCompleted: router.attachHost(host)
}
