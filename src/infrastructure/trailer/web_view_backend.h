#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QQuickItem;

namespace nimbral {

// The platform side of the web view is absent (its QML plugin cannot be loaded).
class WebViewMissingPluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why the platform will not start a web view in this process at all; each has its own remedy, and none of them
// is installing anything.
enum class WebViewStartRefusal { runsAsRoot, runsSetUserId, noUserNamespaces };

// A platform failure while creating the web view, with its code and optional message, and the refusal behind
// it when the platform would not even try.
class WebViewPlatformError : public std::runtime_error {
public:
    WebViewPlatformError(QString code, std::optional<QString> message,
                         std::optional<WebViewStartRefusal> refusal = std::nullopt)
        : std::runtime_error(code.toStdString()), code(std::move(code)), message(std::move(message)), refusal(refusal) {
    }
    QString code;
    std::optional<QString> message;
    std::optional<WebViewStartRefusal> refusal;
};

// A failed load as the web view reports it; the name is the platform's own.
struct WebLoadError {
    QString name;
    bool operationCanceled = false;
};

// What a web view reports while a page runs. A posted message is either a map or JSON text.
struct WebViewEvents {
    std::function<void(const QVariant &)> onWebMessage;
    std::function<void(const WebLoadError &)> onLoadError;
    std::function<void()> onNavigationCompleted;
};

// One embedded web view. Every operation may throw; the controller decides which failures count.
class WebView {
public:
    virtual ~WebView() = default;

    virtual QCoro::Task<> initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    // The page cannot open new windows.
    virtual void denyPopups() = 0;
    // Replaces earlier subscriptions; unsubscribe() drops them all.
    virtual void subscribe(WebViewEvents events) = 0;
    virtual void unsubscribe() = 0;
    // Serves `folder` to the view as https://<host>/.
    virtual void addVirtualHostMapping(const QString &host, const QString &folder) = 0;
    virtual void loadUrl(const QUrl &url) = 0;
    // Completes once the page has run the script, or once it never will (the page or the view is gone).
    virtual QCoro::Task<> executeScript(const QString &script) = 0;
    virtual void loadStringContent(const QString &html) = 0;
    virtual void stop() = 0;
    // May run more than once: a teardown during start-up and the start-up itself both dispose. Scripts still
    // awaited complete.
    virtual void dispose() = 0;
};

// Where web views come from: the Qt WebEngine view in the trailer popup, a fake in tests.
class IWebViewBackend {
public:
    virtual ~IWebViewBackend() = default;

    // None or blank when no runtime is installed; WebViewMissingPluginError when the platform side is
    // absent.
    virtual QCoro::Task<std::optional<QString>> installedRuntimeVersion() = 0;
    virtual std::unique_ptr<WebView> createWebView() = 0;
    // The item the views are shown in, once the dialog has laid it out.
    virtual void attachSurface(QQuickItem *surface) { (void)surface; }
};

} // namespace nimbral
