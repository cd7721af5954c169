import QtQuick
import QtQuick.Controls
import Nimbral

// Shows the router's dialogs as popups in the window overlay. The router calls present() and dismiss();
// a popup that closes by itself (a press outside, Escape) tells the router, which completes it.
Item {
    id: host

    required property DialogRouter router
    property var popups: ({})
    // Ids in opening order, and those whose modality the host lifted while another dialog lay over them.
    property var order: []
    property var lifted: ({})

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
        // A platform dialog (the file picker) is no popup and has no closed signal.
        if (popup.closed)
            popup.closed.connect(host.ringAfterKeys)
        // A modal popup keeps the wheel from every popup opened over it (Qt 6.4), so only the top dialog is
        // modal; it alone still blocks what lies beneath.
        const belowId = order.length > 0 ? order[order.length - 1] : -1
        const below = belowId >= 0 ? popups[belowId] : null
        order = order.concat([id])
        popup.open()
        if (below && below.modal) {
            below.dim = below.dim
            below.modal = false
            lifted[belowId] = true
        }
        return true
    }

    // The window hands the focus back from a closed dialog for a reason that hides the ring; a dialog closed from
    // the keyboard shows it, as the keys go on from there.
    function ringAfterKeys() {
        // A popup may close while its host goes.
        if (!host)
            return
        const window = host.Window.window
        const focused = window ? window.activeFocusItem : null
        if (keyboard.lastPressWasKey && focused && focused.focusReason !== undefined)
            focused.focusReason = Qt.TabFocusReason
    }

    KeyboardUse {
        id: keyboard
        window: host.Window.window
    }

    function popupOf(id) {
        return popups[id] || null
    }

    function dismiss(id) {
        const popup = popups[id]
        delete popups[id]
        order = order.filter(other => other !== id)
        delete lifted[id]
        if (!popup)
            return
        popup.dismissed = true
        popup.close()
        popup.destroy()
        const top = order.length > 0 ? order[order.length - 1] : -1
        if (lifted[top]) {
            delete lifted[top]
            popups[top].modal = true
        }
    }

    Component.onCompleted: router.attachHost(host)
}
