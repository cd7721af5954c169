import QtQuick
import QtWebEngine

// The trailer's web view, on the profile the backend gives it, whose request filter fences the view in and
// carries the host page's messages. Pop-ups and permission requests are refused. The backend in C++ drives it
// through the functions below and hears back through `host`.
WebEngineView {
    id: view

    required property QtObject host

    // The host hears when the page has run it: the page's process ends with the view.
    function runScript(script, number) {
        view.runJavaScript(script, function () {
            if (view.host)
                view.host.scriptFinished(number)
        })
    }
    function showHtml(html, baseUrl) { view.loadHtml(html, baseUrl) }
    function stopLoading() { view.stop() }
    // The collection type is not known to QML's grouped properties in 6.4, so it is filled from script.
    function offerBridges(sources) {
        view.userScripts.collection = sources.map((source, index) => ({
            name: "nimbral-post-message-" + index,
            injectionPoint: WebEngineScript.DocumentCreation,
            worldId: WebEngineScript.MainWorld,
            runsOnSubFrames: false,
            sourceCode: source
        }))
    }

    anchors.fill: parent
    backgroundColor: "#070A0F"
    settings.javascriptCanOpenWindows: false
    settings.focusOnNavigationEnabled: true

    // A page's console is its own: none of it reaches the program's log.
    onJavaScriptConsoleMessage: (level, message, lineNumber, sourceID) => {}
    // The backend lets go of the view a turn of the loop before it is deleted; reports of that turn go nowhere.
    onLoadingChanged: (request) => {
        if (!view.host)
            return
        if (request.status === WebEngineView.LoadSucceededStatus)
            view.host.navigationCompleted()
        else if (request.status === WebEngineView.LoadFailedStatus || request.status === WebEngineView.LoadStoppedStatus)
            view.host.loadFailed(request.errorDomain, request.errorCode, request.errorString,
                                 request.status === WebEngineView.LoadStoppedStatus)
    }
    onRenderProcessTerminated: (terminationStatus, exitCode) => {
        if (view.host)
            view.host.renderProcessEnded(terminationStatus, exitCode)
    }
    // Not accepting the request leaves the page without a new window.
    onNewWindowRequested: (request) => {}
    onFeaturePermissionRequested: (securityOrigin, feature) => {
        view.grantFeaturePermission(securityOrigin, feature, false)
        if (view.host)
            view.host.permissionRefused(feature)
    }
}
