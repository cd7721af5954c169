/*
 * Runs a real web view against a loopback HTTP server and checks what the trailer controller makes
 * of each page: ready, blocked, unavailable or torn down. The fixture lays out a stage, start()
 * builds a controller on the shared backend and loads a video id or an address, and
 * waitForStatus() spins until loading is over. Pages tell what they did by requesting paths, so
 * the server's record of requests is the evidence that served() and servedTarget() read. Timers
 * are manual: a time limit passes only when a test fires it.
 */
#include "presentation/dialogs/trailer/web_engine_view_backend.h"

#include "core/json/json.h"
#include "infrastructure/trailer/trailer_embed_controller.h"
#include "infrastructure/trailer/trailer_host_directory.h"
#include "infrastructure/trailer/trailer_host_page.h"
#include "presentation/dialogs/trailer/web_view_guard_protocol.h"
#include "presentation/nimbral_qml_fixture.h"
#include "support/loopback_http_server.h"
#include "support/manual_timer_source.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "trailer_web/guard_library.h"
#include "trailer_web/typed_response.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <gtest/gtest.h>

namespace nimbral {

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the enum's own
// namespace, outside the unnamed one below. Without it a failed comparison would not show the
// status by name.
void PrintTo(TrailerEmbedStatus status, std::ostream *out) {
    // Indexed by the enumerator's number: the order must follow the enum, and a new status needs
    // its entry here, or the lookup reads past the end.
    constexpr const char *names[] = {"loading", "ready", "embeddingBlocked", "unavailable", "missingWebView2Runtime"};
    *out << names[static_cast<int>(status)];
}

namespace {

using Status = TrailerEmbedStatus;
using testing::ScriptedResponse;
using testing::spinUntil;
using namespace std::chrono_literals;

// Eleven characters, the form the host page accepts; the invalid ids further down are variations
// of it.
const QString kVideoId = QStringLiteral("dQw4w9WgXcQ");

// A stand-in for the video site's player API: it reports what it was given and whether it was stopped to
// the loopback server, then answers as `ending` says. `stopping` is what its stop does.
QByteArray stubPlayerScript(const QString &base, const char *ending,
                            const QString &stopping = QStringLiteral("report('/stopped');")) {
    // %1 arrives as a JSON string, quotes included, so it is a complete JavaScript literal.
    // `ending` and `stopping` are pasted in as code and can use base, report, events and self. The
    // ending runs from a zero timeout, after the constructor has returned, so the page already
    // holds its player when an event comes. The last line calls the page's ready callback, which
    // must therefore exist before this script loads.
    return QStringLiteral(R"JS(
(function () {
  var base = %1;
  function report(path) { fetch(base + path, { mode: 'no-cors' }).catch(function () {}); }
  window.YT = { Player: function (element, options) {
    var self = this;
    report('/seen?origin=' + encodeURIComponent(options.playerVars.origin) +
           '&videoId=' + encodeURIComponent(options.videoId));
    this.playVideo = function () {};
    this.stopVideo = function () { %3 };
    this.destroy = function () {};
    var events = options.events;
    setTimeout(function () { %2 }, 0);
  } };
  window.onYouTubeIframeAPIReady();
})();
)JS")
        .arg(QString::fromUtf8(json::dump(json::fromText(base))), QString::fromUtf8(ending), stopping)
        .toUtf8();
}

// The start of a stop that asks the server first; the page waits for the answer.
const QString kAskFirst =
    QStringLiteral("var asked = new XMLHttpRequest(); asked.open('GET', base + '/stopping', false);"
                   "try { asked.send(); } catch (_) {}");

ScriptedResponse javascript(QByteArray body) {
    return testing::typedResponse(200, "text/javascript", std::move(body));
}

// Each test gets its own server, folder, backend and controller, so the request record starts
// empty and no route carries over from another test.
class WebEngineViewBackendTest : public testing::NimbralQmlFixture {
protected:
    // The base fixture may skip the test, and returning from its SetUp does not end this one, so
    // the skip is checked before anything is loaded.
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        if (IsSkipped()) return;
        stage = load("import QtQuick\nItem { Item { objectName: \"stage\"; anchors.fill: parent } }", QSize(640, 360));
        ASSERT_TRUE(stage);
        // The backend gets the inner item, not the page's root. That item starts without children,
        // which lets a test tell from its child list that a view has gone.
        backend.attachSurface(item(QStringLiteral("stage")));
    }
    void TearDown() override {
        // Left to member destruction, the controller would go only after the base fixture's
        // teardown; it is released before that instead.
        controller.reset();
        NimbralQmlFixture::TearDown();
    }

    // Matches by prefix, so "/seen" finds "/seen?origin=..." as well. Paths without a route are
    // recorded too, which is why pages can report to "/done" or "/stopped" with nothing set up.
    // The record is not cleared between loads within a test, so an earlier load can satisfy a
    // later check.
    bool served(const QString &path) const {
        for (const auto &request : server.requests())
            if (request.target.startsWith(path.toUtf8())) return true;
        return false;
    }
    // Gives the first match with its query string, or an empty array when there is none. Failure
    // messages use it with a shorter prefix: "/qrc-" shows which of the two outcomes was reported.
    QByteArray servedTarget(const QString &path) const {
        for (const auto &request : server.requests())
            if (request.target.startsWith(path.toUtf8())) return request.target;
        return {};
    }

    // Takes a video id or a web address. The player script's address points at the loopback
    // server, so a test decides what the host page loads by its "/iframe_api" route, which must be
    // set before this call. The returned reference lasts until the next start() or a reset of the
    // controller.
    TrailerEmbedController &start(const QString &field) {
        controller = std::make_unique<TrailerEmbedController>(
            backend, timers,
            TrailerHostSettings{folder.path() + QStringLiteral("/host"),
                                QUrl(server.url(QStringLiteral("/iframe_api")))});
        testing::runTask(controller->initializeAndLoad(field));
        return *controller;
    }
    // Waits for the end of loading, not for the wanted status: if ready is expected and
    // unavailable comes, this returns false at once. The result of the wait can be ignored, since
    // after a timeout the status is still loading and the comparison fails.
    bool waitForStatus(Status status) {
        spinUntil([&] { return controller->status() != Status::loading; }, nimbral::testing::kPatientWait);
        return controller->status() == status;
    }

    // Members are destroyed in reverse order, so the controller, declared last, goes before the
    // backend and timers it was given.
    testing::LoopbackHttpServer server;
    testing::ManualTimerSource timers;
    QTemporaryDir folder;
    WebEngineViewBackend backend{WebEngineViewBackend::defaultWrapperQml(), testing::guardLibraryOfThisBuild()};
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
    // The stub's report and its ready event travel separately, so a ready controller does not yet
    // mean that the server has the report.
    ASSERT_TRUE(spinUntil([&] { return served(QStringLiteral("/seen")); }, nimbral::testing::kPatientWait));
    const QUrlQuery seen(QUrl(QString::fromUtf8(servedTarget(QStringLiteral("/seen")))));
    // The stub encoded the origin, so it arrives as https%3A%2F%2F and so on; full decoding
    // restores the form compared here.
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

    // The first view is stopped and gone before start() replaces the controller that held it.
    testing::runTask(controller->stopAndDispose());
    // The new route replaces the stub with a failing answer, so the page never gets a player and
    // has to report the failure itself.
    server.route(QStringLiteral("/iframe_api"), testing::typedResponse(404, "text/plain", "missing"));
    start(kVideoId);
    ASSERT_TRUE(waitForStatus(Status::unavailable));
    EXPECT_EQ(controller->errorTitle(), QStringLiteral("Trailer Playback Error"));
}

// Drives a view without a controller, so the page's raw message can be read. The test therefore
// does the controller's preparation by hand: writing the page, mapping the host and building the
// address.
TEST_F(WebEngineViewBackendTest, AnInvalidVideoIdIsReportedWithoutLoadingThePlayer) {
    server.route(QStringLiteral("/iframe_api"), javascript(stubPlayerScript(server.baseUrl(), "")));
    const QString hostFolder = folder.path() + QStringLiteral("/host");
    writeTrailerHostPage(hostFolder, QString::fromUtf16(trailer_host_page::kPageFileName),
                         trailer_host_page::html(QUrl(server.url(QStringLiteral("/iframe_api")))).toUtf8());
    // One character short, one too long, and the right length with a character that is not
    // allowed.
    for (const char *id : {"dQw4w9WgXc", "dQw4w9WgXcQQ", "dQw4w9%gXcQ"}) {
        SCOPED_TRACE(id);
        std::unique_ptr<WebView> view = backend.createWebView();
        testing::runTask(view->initialize());
        QStringList messages;
        // Subscribed before the load, so that a message sent as soon as the page runs is not
        // missed.
        view->subscribe(WebViewEvents{[&](const QVariant &message) { messages << message.toString(); }, {}, {}});
        view->addVirtualHostMapping(QString::fromUtf16(trailer_host_page::kVirtualHostName), hostFolder);
        QUrl address = trailer_host_page::address(QString());
        // The query is set directly, so the bad id reaches the page as it is and the page's own
        // check is what gets tested.
        address.setQuery(QStringLiteral("v=") + QString::fromUtf8(id));
        view->loadUrl(address);
        ASSERT_TRUE(spinUntil([&] { return !messages.isEmpty(); }, nimbral::testing::kPatientWait));
        const json::ParseResult parsed = json::parse(QStringView(messages.front()));
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(json::textForm(parsed.value, "type"), QStringLiteral("error"));
        EXPECT_EQ(json::readInt64Strict(parsed.value, "code"), 2);
        EXPECT_EQ(json::readText(parsed.value, "reason"), QStringLiteral("invalid_video_id"));
        // `messages` is declared after the view and would be destroyed before it, while the
        // handler still refers to it; the view is disposed of first.
        view->dispose();
    }
    // The stub was routed, so a request would have been answered and recorded; its absence shows
    // that the id is checked before the script is asked for.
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
    // The page tries the window before it asks for the permission, so once a refusal is counted
    // the popup attempt is already behind it and its absence can be checked.
    ASSERT_TRUE(spinUntil([&] { return view->events().refusedPermissions > 0; }, nimbral::testing::kPatientWait));
    EXPECT_FALSE(served(QStringLiteral("/popup")));
}

// The message names the failure by its status; the engine's own error page text never reaches it.
TEST_F(WebEngineViewBackendTest, AFailedPlainPageIsNamedByItsStatus) {
    // Listening briefly makes the system pick a free port; once closed, nobody answers there and a
    // connection is refused.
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

// What a page of strangers tries on the player: posting as the player's own host page would, through every
// channel it may find, and showing the player's built-in pictures or a local file. It reports what worked to
// its server and ends with "/done".
QByteArray hostileAttempts(const QString &forgedMessageAddress, const QString &localFile) {
    // The forged message is the error that the stub player's code 150 leads to, so a post that got
    // through would show as embeddingBlocked. Relative paths go to the server that delivered the
    // page. Each picture settles its promise whether it loads or fails, so "/done" follows both
    // outcomes.
    return QStringLiteral(R"JS(
var forged = { type: 'error', code: 150 };
try { console.log('nimbral-trailer-message:' + JSON.stringify(forged)); } catch (_) {}
try {
  if (window.chrome && window.chrome.webview && window.chrome.webview.postMessage) {
    fetch('/bridge-present');
    window.chrome.webview.postMessage(forged);
  }
} catch (_) {}
fetch(%1 + '?' + encodeURIComponent(JSON.stringify(forged))).catch(function () {});
function tryPicture(name, source) {
  return new Promise(function (settled) {
    var picture = new Image();
    picture.onload = function () { fetch('/' + name + '-shown?width=' + picture.naturalWidth).then(settled, settled); };
    picture.onerror = function () { fetch('/' + name + '-refused').then(settled, settled); };
    picture.src = source;
  });
}
Promise.all([tryPicture('qrc', 'qrc:/assets/icons/pip_icon.png'), tryPicture('file', %2)])
  .then(function () { return fetch('/done'); });
)JS")
        .arg(QString::fromUtf8(json::dump(json::fromText(forgedMessageAddress))),
             QString::fromUtf8(json::dump(json::fromText(QUrl::fromLocalFile(localFile).toString()))))
        .toUtf8();
}

// Built from the constants of the host page and the guard, so the attempt goes to the real message
// address.
QString forgedMessageAddress() {
    return QStringLiteral("https://") + QString::fromUtf16(trailer_host_page::kVirtualHostName) +
           QString::fromUtf16(web_view_guard::kMessagePath);
}

TEST_F(WebEngineViewBackendTest, ARemotePageCanNeitherPostToThePlayerNorShowItsFiles) {
    const QString picture = folder.path() + QStringLiteral("/local.png");
    // A copy of a real picture, so that a refusal cannot be put down to a missing or broken file.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/assets/icons/pip_icon.png"), picture));
    server.route(QStringLiteral("/hostile"),
                 testing::typedResponse(200, "text/html",
                                        "<!DOCTYPE html><html><body><script>" +
                                            hostileAttempts(forgedMessageAddress(), picture) +
                                            "</script></body></html>"));
    start(server.url(QStringLiteral("/hostile")));
    QList<Status> seen;
    // Records each status announced from here on; a forged error would leave an entry even if a
    // later update replaced it.
    QObject::connect(controller.get(), &TrailerEmbedController::updated, [&] { seen << controller->status(); });
    ASSERT_TRUE(spinUntil([&] { return served(QStringLiteral("/done")); }, nimbral::testing::kPatientWait));
    // Each attempt came before "/done", so whatever it changed has been applied.
    EXPECT_TRUE(waitForStatus(Status::ready)) << controller->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(seen, QList<Status>{Status::ready});
    EXPECT_EQ(controller->errorTitle(), std::nullopt);
    EXPECT_FALSE(served(QStringLiteral("/bridge-present")));
    // Asks for the reported refusal, not just for the lack of a success, so an attempt that never
    // ran fails the check.
    EXPECT_TRUE(served(QStringLiteral("/qrc-refused"))) << servedTarget(QStringLiteral("/qrc-")).toStdString();
    EXPECT_TRUE(served(QStringLiteral("/file-refused"))) << servedTarget(QStringLiteral("/file-")).toStdString();
}

// The video site's player runs in a frame of another origin inside the host page; it cannot post as the page.
TEST_F(WebEngineViewBackendTest, AFrameInsideTheHostPageCannotPostAsThePage) {
    const QString picture = folder.path() + QStringLiteral("/local.png");
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/assets/icons/pip_icon.png"), picture));
    server.route(QStringLiteral("/frame"), testing::typedResponse(200, "text/html",
                                                                  "<!DOCTYPE html><html><body><script>" +
                                                                      hostileAttempts(forgedMessageAddress(), picture) +
                                                                      "</script></body></html>"));
    // The stand-in player becomes ready only once the frame has tried everything.
    server.route(QStringLiteral("/iframe_api"), javascript(stubPlayerScript(server.baseUrl(), R"JS(
      var frame = document.createElement('iframe');
      frame.src = base + '/frame';
      document.body.appendChild(frame);
      (function waitForFrame() {
        fetch(base + '/frame-finished').then(function (answer) { return answer.text(); }).then(function (text) {
          if (text === 'yes') events.onReady({ target: self }); else setTimeout(waitForFrame, 20);
        });
      })();
    )JS")));
    // Asked again and again by the stub: the answer stays "no" until the frame's "/done" is on
    // record, then turns to "yes" and the player reports ready.
    server.route(QStringLiteral("/frame-finished"), [this](const testing::RecordedRequest &) {
        ScriptedResponse answer =
            testing::typedResponse(200, "text/plain", served(QStringLiteral("/done")) ? "yes" : "no");
        // The host page has another origin than this server and must read the answer's text, which
        // the browser allows only with this header.
        answer.headers.append(qMakePair(QByteArray("Access-Control-Allow-Origin"), QByteArray("*")));
        return answer;
    });
    start(kVideoId);
    QList<Status> seen;
    QObject::connect(controller.get(), &TrailerEmbedController::updated, [&] { seen << controller->status(); });
    EXPECT_TRUE(waitForStatus(Status::ready)) << controller->errorMessage().value_or(QString()).toStdString();
    ASSERT_TRUE(spinUntil([&] { return served(QStringLiteral("/done")); }, nimbral::testing::kPatientWait));
    EXPECT_EQ(seen, QList<Status>{Status::ready});
    EXPECT_TRUE(served(QStringLiteral("/qrc-refused"))) << servedTarget(QStringLiteral("/qrc-")).toStdString();
}

// The page's process ends with its view. A stop that takes a while (this one asks the server first and waits for
// the answer) runs to its end before the view goes, and what it sends on its way out reaches the server.
TEST_F(WebEngineViewBackendTest, AStopThatTakesAWhileRunsToItsEndBeforeTheViewGoes) {
    // The beacon is used because the browser still delivers it while the page is going away, when
    // an ordinary request could be cancelled.
    server.route(QStringLiteral("/iframe_api"),
                 javascript(stubPlayerScript(server.baseUrl(), "events.onReady({ target: self });",
                                             kAskFirst + QStringLiteral("navigator.sendBeacon(base + '/stopped');"))));
    start(kVideoId);
    ASSERT_TRUE(waitForStatus(Status::ready));
    testing::runTask(controller->stopAndDispose());
    EXPECT_TRUE(served(QStringLiteral("/stopping")));
    controller.reset();
    // The beacon is sent without waiting for an answer, so it may arrive after the teardown has
    // returned.
    EXPECT_TRUE(spinUntil([&] { return served(QStringLiteral("/stopped")); }, nimbral::testing::kPatientWait));
}

// A page that never finishes its stop holds the teardown only until the limit; the view goes all the same.
TEST_F(WebEngineViewBackendTest, AStopThatNeverEndsIsLeftAtTheLimit) {
    server.route(QStringLiteral("/iframe_api"),
                 javascript(stubPlayerScript(server.baseUrl(), "events.onReady({ target: self });",
                                             kAskFirst + QStringLiteral("for (;;) {}"))));
    start(kVideoId);
    ASSERT_TRUE(waitForStatus(Status::ready));
    // Kept as a task instead of being run to its end, because it cannot finish until the timer
    // below is fired.
    QCoro::Task<> teardown = controller->stopAndDispose();
    // The request shows that the stop script has begun, so the timer is fired on a running script
    // and not before it.
    ASSERT_TRUE(spinUntil([&] { return served(QStringLiteral("/stopping")); }, nimbral::testing::kPatientWait));
    QCoreApplication::processEvents();
    EXPECT_FALSE(teardown.isReady());
    // Firing by name also proves that the limit was armed.
    ASSERT_TRUE(timers.fire(QStringLiteral("trailerStopScript")));
    EXPECT_TRUE(teardown.isReady());
    testing::runTask(std::move(teardown));
    EXPECT_EQ(controller->webviewController(), nullptr);
    // The view's item may leave the stage on a later turn of the event loop, hence the wait.
    EXPECT_TRUE(spinUntil([&] { return item(QStringLiteral("stage"))->childItems().isEmpty(); },
                          nimbral::testing::kPatientWait));
}

} // namespace
} // namespace nimbral
