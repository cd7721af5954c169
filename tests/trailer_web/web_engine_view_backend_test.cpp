#include "presentation/dialogs/trailer/web_engine_view_backend.h"

#include "core/json/json.h"
#include "infrastructure/trailer/trailer_embed_controller.h"
#include "infrastructure/trailer/trailer_host_directory.h"
#include "infrastructure/trailer/trailer_host_page.h"
#include "presentation/nimbral_qml_fixture.h"
#include "support/loopback_http_server.h"
#include "support/manual_timer_source.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "trailer_web/typed_response.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using Status = TrailerEmbedStatus;
using testing::ScriptedResponse;
using testing::spinUntil;
using namespace std::chrono_literals;

const QString kVideoId = QStringLiteral("dQw4w9WgXcQ");

// A stand-in for the video site's player API: it reports what it was given and whether it was stopped to
// the loopback server, then answers as `ending` says.
QByteArray stubPlayerScript(const QString &base, const char *ending) {
    return QStringLiteral(R"JS(
(function () {
  var base = %1;
  function report(path) { fetch(base + path, { mode: 'no-cors' }).catch(function () {}); }
  window.YT = { Player: function (element, options) {
    var self = this;
    report('/seen?origin=' + encodeURIComponent(options.playerVars.origin) +
           '&videoId=' + encodeURIComponent(options.videoId));
    this.playVideo = function () {};
    this.stopVideo = function () { report('/stopped'); };
    this.destroy = function () {};
    var events = options.events;
    setTimeout(function () { %2 }, 0);
  } };
  window.onYouTubeIframeAPIReady();
})();
)JS")
        .arg(QString::fromUtf8(json::dump(json::fromText(base))), QString::fromUtf8(ending))
        .toUtf8();
}

ScriptedResponse javascript(QByteArray body) {
    return testing::typedResponse(200, "text/javascript", std::move(body));
}

class WebEngineViewBackendTest : public testing::NimbralQmlFixture {
protected:
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        if (IsSkipped()) return;
        stage = load("import QtQuick\nItem { Item { objectName: \"stage\"; anchors.fill: parent } }", QSize(640, 360));
        ASSERT_TRUE(stage);
        backend.attachSurface(item(QStringLiteral("stage")));
    }
    void TearDown() override {
        controller.reset();
        NimbralQmlFixture::TearDown();
    }

    bool served(const QString &path) const {
        for (const auto &request : server.requests())
            if (request.target.startsWith(path.toUtf8())) return true;
        return false;
    }
    QByteArray servedTarget(const QString &path) const {
        for (const auto &request : server.requests())
            if (request.target.startsWith(path.toUtf8())) return request.target;
        return {};
    }

    TrailerEmbedController &start(const QString &field) {
        controller = std::make_unique<TrailerEmbedController>(
            backend, timers,
            TrailerHostSettings{folder.path() + QStringLiteral("/host"),
                                QUrl(server.url(QStringLiteral("/iframe_api")))});
        testing::runTask(controller->initializeAndLoad(field));
        return *controller;
    }
    bool waitForStatus(Status status) {
        spinUntil([&] { return controller->status() != Status::loading; }, nimbral::testing::kPatientWait);
        return controller->status() == status;
    }

    testing::LoopbackHttpServer server;
    testing::ManualTimerSource timers;
    QTemporaryDir folder;
    WebEngineViewBackend backend;
    QQuickItem *stage = nullptr;
    std::unique_ptr<TrailerEmbedController> controller;
};

// The program does not link the engine: the version is read from the library its QML plugin brought.
TEST_F(WebEngineViewBackendTest, RuntimeVersionIsTheLoadedEnginesChromiumVersion) {
    EXPECT_EQ(testing::runTask(backend.installedRuntimeVersion()), QString::fromLatin1(qWebEngineChromiumVersion()));
}

TEST_F(WebEngineViewBackendTest, TheHostPageRunsWithTheVirtualHostsOriginAndReadsTheVideoId) {
    server.route(QStringLiteral("/iframe_api"),
                 javascript(stubPlayerScript(server.baseUrl(), "events.onReady({ target: self });")));
    start(kVideoId);
    ASSERT_TRUE(waitForStatus(Status::ready)) << controller->errorMessage().value_or(QString()).toStdString();
    ASSERT_TRUE(spinUntil([&] { return served(QStringLiteral("/seen")); }, nimbral::testing::kPatientWait));
    const QUrlQuery seen(QUrl(QString::fromUtf8(servedTarget(QStringLiteral("/seen")))));
    EXPECT_EQ(seen.queryItemValue(QStringLiteral("origin"), QUrl::FullyDecoded),
              QStringLiteral("https://") + QString::fromUtf16(trailer_host_page::kVirtualHostName));
    EXPECT_EQ(seen.queryItemValue(QStringLiteral("videoId")), kVideoId);
}

TEST_F(WebEngineViewBackendTest, APlayerErrorAndAFailingScriptEndInTheirPanels) {
    server.route(QStringLiteral("/iframe_api"),
                 javascript(stubPlayerScript(server.baseUrl(), "events.onError({ data: 150 });")));
    start(kVideoId);
    ASSERT_TRUE(waitForStatus(Status::embeddingBlocked));
    EXPECT_TRUE(controller->errorMessage()->contains(QStringLiteral("(Error 150)")));

    testing::runTask(controller->stopAndDispose());
    server.route(QStringLiteral("/iframe_api"), testing::typedResponse(404, "text/plain", "missing"));
    start(kVideoId);
    ASSERT_TRUE(waitForStatus(Status::unavailable));
    EXPECT_EQ(controller->errorTitle(), QStringLiteral("Trailer Playback Error"));
}

TEST_F(WebEngineViewBackendTest, AnInvalidVideoIdIsReportedWithoutLoadingThePlayer) {
    server.route(QStringLiteral("/iframe_api"), javascript(stubPlayerScript(server.baseUrl(), "")));
    const QString hostFolder = folder.path() + QStringLiteral("/host");
    writeTrailerHostPage(hostFolder, QString::fromUtf16(trailer_host_page::kPageFileName),
                         trailer_host_page::html(QUrl(server.url(QStringLiteral("/iframe_api")))).toUtf8());
    for (const char *id : {"dQw4w9WgXc", "dQw4w9WgXcQQ", "dQw4w9%gXcQ"}) {
        SCOPED_TRACE(id);
        std::unique_ptr<WebView> view = backend.createWebView();
        testing::runTask(view->initialize());
        QStringList messages;
        view->subscribe(WebViewEvents{[&](const QVariant &message) { messages << message.toString(); }, {}, {}});
        view->addVirtualHostMapping(QString::fromUtf16(trailer_host_page::kVirtualHostName), hostFolder);
        QUrl address = trailer_host_page::address(QString());
        address.setQuery(QStringLiteral("v=") + QString::fromUtf8(id));
        view->loadUrl(address);
        ASSERT_TRUE(spinUntil([&] { return !messages.isEmpty(); }, nimbral::testing::kPatientWait));
        const json::ParseResult parsed = json::parse(QStringView(messages.front()));
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(json::textForm(parsed.value, "type"), QStringLiteral("error"));
        EXPECT_EQ(json::readInt64Strict(parsed.value, "code"), 2);
        EXPECT_EQ(json::readText(parsed.value, "reason"), QStringLiteral("invalid_video_id"));
        view->dispose();
    }
    EXPECT_FALSE(served(QStringLiteral("/iframe_api")));
}

TEST_F(WebEngineViewBackendTest, APlainPageIsReadyWhenLoadedAndCanOpenNoWindowNorGetAPermission) {
    server.route(QStringLiteral("/"), testing::typedResponse(200, "text/html", R"HTML(<!DOCTYPE html>
<html><body><script>
var opened = window.open('/popup');
Notification.requestPermission();
</script></body></html>)HTML"));
    TrailerEmbedController &started = start(server.url(QStringLiteral("/")));
    EXPECT_TRUE(started.usesDirectNavigation());
    ASSERT_TRUE(waitForStatus(Status::ready));
    auto *view = dynamic_cast<WebEngineWebView *>(started.webviewController());
    ASSERT_TRUE(view);
    ASSERT_TRUE(spinUntil([&] { return view->events().refusedPermissions > 0; }, nimbral::testing::kPatientWait));
    EXPECT_FALSE(served(QStringLiteral("/popup")));
}

// The message names the failure by its status; the engine's own error page text never reaches it.
TEST_F(WebEngineViewBackendTest, AFailedPlainPageIsNamedByItsStatus) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusingPort = closed.serverPort();
    closed.close();
    struct Case {
        QString address;
        QString name;
    };
    const Case cases[] = {
        {server.url(QStringLiteral("/missing")), QStringLiteral("HTTP 404")},
        {QStringLiteral("http://127.0.0.1:%1/trailer").arg(refusingPort), QStringLiteral("ERR_CONNECTION_REFUSED")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        start(c.address);
        ASSERT_TRUE(waitForStatus(Status::unavailable));
        EXPECT_EQ(controller->errorTitle(), QStringLiteral("Network Error Loading Trailer"));
        EXPECT_EQ(controller->errorMessage(), QStringLiteral("Could not connect to the trailer service (") + c.name +
                                                  QStringLiteral("). Check your network connection or try opening "
                                                                 "the trailer in your browser."));
        testing::runTask(controller->stopAndDispose());
    }
}

} // namespace
} // namespace nimbral
