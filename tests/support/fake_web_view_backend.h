#pragma once

#include "infrastructure/desktop/browser_launcher.h"
#include "infrastructure/trailer/web_view_backend.h"
#include "support/trigger.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral::testing {

// What one fake web view was asked to do, kept after the view object is gone.
struct FakeWebViewRecord {
    std::optional<WebViewPlatformError> initializeError;
    bool initializeThrowsOther = false;
    Trigger *initializeGate = nullptr;
    bool failLoads = false;
    // With a gate, a script runs until the test fires it: one never fired is a page that never finishes one.
    Trigger *scriptGate = nullptr;

    bool initialized = false;
    int disposals = 0;
    std::optional<QColor> background;
    bool popupsDenied = false;
    std::optional<WebViewEvents> events;
    QStringList virtualHosts;
    std::vector<QUrl> loadedUrls;
    QStringList scripts;
    QStringList stringContents;
    int stops = 0;
};

class FakeWebView final : public WebView {
public:
    explicit FakeWebView(std::shared_ptr<FakeWebViewRecord> record) : m_record(std::move(record)) {}

    QCoro::Task<> initialize() override {
        const std::shared_ptr<FakeWebViewRecord> record = m_record;
        if (record->initializeGate) co_await record->initializeGate->wait();
        if (record->initializeError) throw *record->initializeError;
        if (record->initializeThrowsOther) throw std::runtime_error("view failed");
        record->initialized = true;
    }
    bool isInitialized() const override { return m_record->initialized; }
    void setBackgroundColor(const QColor &color) override { m_record->background = color; }
    void denyPopups() override { m_record->popupsDenied = true; }
    void subscribe(WebViewEvents events) override { m_record->events = std::move(events); }
    void unsubscribe() override { m_record->events.reset(); }
    void addVirtualHostMapping(const QString &host, const QString &folder) override {
        m_record->virtualHosts << host + QStringLiteral(" -> ") + folder;
    }
    void loadUrl(const QUrl &url) override {
        if (m_record->failLoads) throw std::runtime_error("load refused");
        m_record->loadedUrls.push_back(url);
    }
    QCoro::Task<> executeScript(const QString &script) override {
        const std::shared_ptr<FakeWebViewRecord> record = m_record;
        record->scripts << script;
        if (record->scriptGate) co_await record->scriptGate->wait();
        throw std::runtime_error("each teardown step may fail");
    }
    void loadStringContent(const QString &html) override { m_record->stringContents << html; }
    void stop() override { ++m_record->stops; }
    void dispose() override { ++m_record->disposals; }

private:
    std::shared_ptr<FakeWebViewRecord> m_record;
};

// Web views that exist only in memory; a test prepares how the next one behaves and plays its events.
class FakeWebViewBackend final : public IWebViewBackend {
public:
    std::optional<QString> version = QStringLiteral("108.0.5359.220");
    bool missingPlugin = false;
    Trigger *versionGate = nullptr;
    FakeWebViewRecord nextView;
    std::vector<std::shared_ptr<FakeWebViewRecord>> views;

    QCoro::Task<std::optional<QString>> installedRuntimeVersion() override {
        if (versionGate) co_await versionGate->wait();
        if (missingPlugin) throw WebViewMissingPluginError("no web view plugin");
        // A copy: co_return would move the member away.
        const std::optional<QString> answer = version;
        co_return answer;
    }
    std::unique_ptr<WebView> createWebView() override {
        views.push_back(std::make_shared<FakeWebViewRecord>(nextView));
        return std::make_unique<FakeWebView>(views.back());
    }

    FakeWebViewRecord &view() { return *views.back(); }
    // Each callback is copied first: it may tear the view down, dropping the subscription it runs from.
    void post(const QVariant &message) {
        if (!view().events) return;
        const auto callback = view().events->onWebMessage;
        callback(message);
    }
    void post(const char *json) { post(QVariant(QString::fromUtf8(json))); }
    void failLoad(const QString &name, bool operationCanceled = false) {
        if (!view().events) return;
        const auto callback = view().events->onLoadError;
        callback(WebLoadError{name, operationCanceled});
    }
    void completeNavigation() {
        if (!view().events) return;
        const auto callback = view().events->onNavigationCompleted;
        callback();
    }
};

// Records the addresses it is asked to open and answers with `result`.
class FakeBrowserLauncher final : public BrowserLauncher {
public:
    bool result = true;
    std::vector<QUrl> opened;

    QCoro::Task<bool> open(QUrl address) override {
        opened.push_back(address);
        co_return result;
    }
};

} // namespace nimbral::testing
