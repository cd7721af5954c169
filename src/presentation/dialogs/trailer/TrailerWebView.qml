import QtQuick
import QtWebEngine

// The trailer's web view. The page's posted messages arrive as prefixed console messages; pop-ups and
// permission requests are refused. The backend in C++ drives it through the functions below and hears
// back through `host`.
WebEngineView {
    id: view

    required property QtObject host
    required property string messagePrefix

    function runScript(script) { view.runJavaScript(script) }
    function showHtml(html, baseUrl) { view.loadHtml(html, baseUrl) }
    function stopLoading() { view.stop() }

    anchors.fill: parent
    backgroundColor: "#070A0F"
    settings.javascriptCanOpenWindows: false
    settings.focusOnNavigationEnabled: true

    // The collection type is not known to QML's grouped properties in 6.4, so it is filled from script.
    Component.onCompleted: userScripts.collection = [{
        name: "nimbral-post-message",
        injectionPoint: WebEngineScript.DocumentCreation,
        worldId: WebEngineScript.MainWorld,
        runsOnSubFrames: false,
        sourceCode: "(function () {" +
                    "  var prefix = " + JSON.stringify(view.messagePrefix) + ";" +
                    "  window.chrome = window.chrome || {};" +
                    "  window.chrome.webview = window.chrome.webview || {};" +
                    "  window.chrome.webview.postMessage = function (message) {" +
                    "    console.log(prefix + JSON.stringify(message));" +
                    "  };" +
                    "})();"
    }]

    onJavaScriptConsoleMessage: (level, message, lineNumber, sourceID) => {
        if (message.startsWith(view.messagePrefix))
            view.host.pageMessage(message.substring(view.messagePrefix.length))
    }
    onLoadingChanged: (request) => {
        if (request.status === WebEngineView.LoadSucceededStatus)
            view.host.navigationCompleted()
        else if (request.status === WebEngineView.LoadFailedStatus || request.status === WebEngineView.LoadStoppedStatus)
            view.host.loadFailed(request.errorDomain, request.errorCode, request.errorString,
                                 request.status === WebEngineView.LoadStoppedStatus)
    }
    // Not accepting the request leaves the page without a new window.
    onNewWindowRequested: (request) => {}
    onFeaturePermissionRequested: (securityOrigin, feature) => {
        view.grantFeaturePermission(securityOrigin, feature, false)
        view.host.permissionRefused(feature)
    }
}
