/*
 * Drives the trailer controller through start-up, playback messages and teardown, against a fake
 * web view backend and timers that the tests fire by hand. A load checks the engine, creates a
 * view and then either navigates straight to a plain address or loads a host page written to disk
 * for a video ID. From there, page messages, load errors and the watchdog decide the status. The
 * tests share the fixture's backend, timers and temporary folder, and controllers are built on
 * demand, so the backend has to be arranged before the call that starts a load.
 */
#include "infrastructure/trailer/trailer_embed_controller.h"

#include "core/logging/safe_logger.h"
#include "support/fake_web_view_backend.h"
#include "support/manual_timer_source.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::FakeWebViewBackend;
using EmbedStatus = TrailerEmbedStatus;

const QString kVideoId = QStringLiteral("dQw4w9WgXcQ");
const QString kWatchAddress = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");

// Several tests run many cases in one fixture. Between cases they reset m_controller first and
// replace the backend after it, because the controller was built on that backend object.
class TrailerEmbedControllerTest : public ::testing::Test {
protected:
    // Builds the controller on first use and again after a reset. Calling it after a test has
    // destroyed the controller therefore yields a fresh one, not the old state, so such tests
    // check m_controller itself first.
    TrailerEmbedController &controller() {
        if (!m_controller) {
            m_controller = std::make_unique<TrailerEmbedController>(
                backend, timers,
                TrailerHostSettings{folder.path() + QStringLiteral("/trailer_host"),
                                    QUrl(QStringLiteral("http://127.0.0.1:9/iframe_api")), &logger});
            // The counter belongs to the fixture and survives a controller reset, so tests either
            // set it to zero or compare it with an earlier value.
            QObject::connect(m_controller.get(), &TrailerEmbedController::updated, [this] { ++updates; });
        }
        return *m_controller;
    }
    void load(const std::optional<QString> &field) { testing::runTask(controller().initializeAndLoad(field)); }
    // An empty messagePart matches any text, even a missing message, so cases that leave it out
    // check only status and title.
    void expectFailure(EmbedStatus status, const QString &title, const QString &messagePart = QString()) {
        EXPECT_EQ(controller().status(), status);
        EXPECT_EQ(controller().errorTitle(), title);
        EXPECT_TRUE(controller().errorMessage().value_or(QString()).contains(messagePart))
            << controller().errorMessage().value_or(QString()).toStdString();
    }

    QTemporaryDir folder;
    FakeWebViewBackend backend;
    // Timeouts happen only when a test calls fire() with the timer's name; no test waits for real
    // time.
    testing::ManualTimerSource timers;
    SafeLogger logger{std::nullopt, false};
    // Declared after the backend, timers and logger it uses, so it is destroyed before them.
    std::unique_ptr<TrailerEmbedController> m_controller;
    int updates = 0;
};

TEST_F(TrailerEmbedControllerTest, StartFailuresBecomeStatusesWithTitles) {
    struct Case {
        const char *name;
        std::optional<QString> field;
        // Changes the backend before the controller is built. What it sets on nextView applies to
        // the view that the coming load creates.
        std::function<void(FakeWebViewBackend &)> arrange;
        EmbedStatus status;
        QString title;
        QString messagePart;
        // Tells how far start-up got: a bad field or a missing engine ends it before a view
        // exists, while a failed initialization or navigation leaves the view with the controller.
        bool createsView;
    };
    const auto noArrangement = [](FakeWebViewBackend &) {};
    const Case cases[] = {
        {"placeholder n/a", QStringLiteral("n/a"), noArrangement, EmbedStatus::unavailable,
         QStringLiteral("Invalid Trailer Link"), QStringLiteral("invalid or unsupported trailer URL"), false},
        {"placeholder none", QStringLiteral("none"), noArrangement, EmbedStatus::unavailable,
         QStringLiteral("Invalid Trailer Link"), QString(), false},
        {"missing plugin", kVideoId, [](FakeWebViewBackend &b) { b.missingPlugin = true; },
         EmbedStatus::missingWebView2Runtime, QStringLiteral("Qt WebEngine Required"), QStringLiteral("is required"),
         false},
        {"no version", kVideoId, [](FakeWebViewBackend &b) { b.version.reset(); }, EmbedStatus::missingWebView2Runtime,
         QStringLiteral("Qt WebEngine Not Installed"),
         QStringLiteral("(package qml6-module-qtwebengine) was not found"), false},
        {"blank version", kVideoId, [](FakeWebViewBackend &b) { b.version = QStringLiteral("  "); },
         EmbedStatus::missingWebView2Runtime, QStringLiteral("Qt WebEngine Not Installed"), QString(), false},
        // The message is the reason the user can act on, and the code stands in for it.
        {"environment code with a reason", kVideoId,
         [](FakeWebViewBackend &b) {
             // The code has capitals and a prefix, yet it still counts as an environment failure.
             // The reason goes into the brackets, giving "(runs as root)".
             b.nextView.initializeError =
                 WebViewPlatformError(QStringLiteral("Bad_ENVIRONMENT"), QStringLiteral("runs as root"));
         },
         EmbedStatus::missingWebView2Runtime, QStringLiteral("Qt WebEngine Initialization Failed"),
         QStringLiteral("Could not initialize the Qt WebEngine environment (runs as root). Ensure"), true},
        {"environment code alone", kVideoId,
         [](FakeWebViewBackend &b) {
             b.nextView.initializeError = WebViewPlatformError(QStringLiteral("Bad_ENVIRONMENT"), std::nullopt);
         },
         EmbedStatus::missingWebView2Runtime, QStringLiteral("Qt WebEngine Initialization Failed"),
         QStringLiteral("environment (Bad_ENVIRONMENT)."), true},
        {"creation code", kVideoId,
         [](FakeWebViewBackend &b) {
             // A different code that shares the environment failure's status and title.
             b.nextView.initializeError = WebViewPlatformError(QStringLiteral("webview_creation_failed"), std::nullopt);
         },
         EmbedStatus::missingWebView2Runtime, QStringLiteral("Qt WebEngine Initialization Failed"), QString(), true},
        {"other code with message", kVideoId,
         [](FakeWebViewBackend &b) {
             // A code of neither kind means a player error, not a missing runtime. The brackets
             // follow the same rule: "(GPU lost)" with a message, "(gpu)" without one.
             b.nextView.initializeError = WebViewPlatformError(QStringLiteral("gpu"), QStringLiteral("GPU lost"));
         },
         EmbedStatus::unavailable, QStringLiteral("Trailer Player Error"), QStringLiteral("player (GPU lost)."), true},
        {"other code without message", kVideoId,
         [](FakeWebViewBackend &b) {
             b.nextView.initializeError = WebViewPlatformError(QStringLiteral("gpu"), std::nullopt);
         },
         EmbedStatus::unavailable, QStringLiteral("Trailer Player Error"), QStringLiteral("player (gpu)."), true},
        {"other failure", kVideoId, [](FakeWebViewBackend &b) { b.nextView.initializeThrowsOther = true; },
         EmbedStatus::unavailable, QStringLiteral("Trailer Player Error"),
         QStringLiteral("Could not start the embedded trailer player."), true},
        {"direct load refused", QStringLiteral("https://example.com/t.mp4"),
         [](FakeWebViewBackend &b) { b.nextView.failLoads = true; }, EmbedStatus::unavailable,
         QStringLiteral("Failed to Load Trailer"), QStringLiteral("Could not navigate to the trailer address."), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_controller.reset();
        // A new backend starts with no views, so the count below belongs to this case alone.
        backend = FakeWebViewBackend();
        c.arrange(backend);
        load(c.field);
        expectFailure(c.status, c.title, c.messagePart);
        EXPECT_EQ(backend.views.size(), c.createsView ? 1u : 0u);
        EXPECT_EQ(controller().webviewController() != nullptr, c.createsView);
    }
}

// Where the engine refuses to start at all, the failure says why and is no missing runtime: installing a package
// would not help.
TEST_F(TrailerEmbedControllerTest, ARefusedStartKeepsItsReasonAndIsNoMissingRuntime) {
    for (const WebViewStartRefusal refusal :
         {WebViewStartRefusal::runsAsRoot, WebViewStartRefusal::runsSetUserId, WebViewStartRefusal::noUserNamespaces}) {
        SCOPED_TRACE(static_cast<int>(refusal));
        m_controller.reset();
        backend = FakeWebViewBackend();
        // The code alone would be reported as a missing runtime, as in the table above. The
        // refusal passed as third argument takes precedence over it.
        backend.nextView.initializeError =
            WebViewPlatformError(QStringLiteral("environment"), QStringLiteral("the sandbox refuses"), refusal);
        load(kVideoId);
        expectFailure(EmbedStatus::unavailable, QStringLiteral("Trailer Player Cannot Start"),
                      QStringLiteral("(the sandbox refuses)"));
        EXPECT_EQ(controller().startRefusal(), refusal);
        EXPECT_FALSE(controller().errorMessage().value_or(QString()).contains(QStringLiteral("package")));
    }
}

// The watchdog bounds the engine's start as well as the page's. However the wait for a start that never ends is
// over, the start-up completes and lets its view go, so a start that ends after all loads nothing into it.
TEST_F(TrailerEmbedControllerTest, AStartThatNeverEndsIsBoundedByTheWatchdog) {
    struct Case {
        const char *name;
        // Ends the wait while the engine's initialization is still held by the gate.
        std::function<void()> end;
        bool timesOut;
    };
    const Case cases[] = {
        {"the watchdog fires", [this] { EXPECT_TRUE(timers.fire(QStringLiteral("trailerWatchdog"))); }, true},
        {"the dialog closes", [this] { testing::runTask(controller().stopAndDispose()); }, false},
        {"the controller goes", [this] { m_controller.reset(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_controller.reset();
        backend = FakeWebViewBackend();
        updates = 0;
        testing::Trigger initialized;
        // Has to be set before the load starts, since the view is created from nextView during
        // that call.
        backend.nextView.initializeGate = &initialized;
        // Kept as a task instead of going through load(), because it cannot finish while the gate
        // is closed.
        QCoro::Task<> start = controller().initializeAndLoad(kVideoId);
        ASSERT_EQ(backend.views.size(), 1u);
        // Shared ownership keeps the record readable after the controller and its view are gone.
        const std::shared_ptr<testing::FakeWebViewRecord> view = backend.views.back();
        EXPECT_FALSE(start.isReady());
        EXPECT_TRUE(timers.isActive(QStringLiteral("trailerWatchdog")));
        // The same 16 seconds are expected once the host page is loading, in the test of the
        // written page below.
        EXPECT_EQ(timers.interval(QStringLiteral("trailerWatchdog")), std::chrono::seconds(16));

        c.end();
        EXPECT_TRUE(start.isReady());
        // A lower bound only: the start-up and the teardown may each dispose of the view.
        EXPECT_GE(view->disposals, 1);
        if (c.timesOut) {
            expectFailure(EmbedStatus::unavailable, QStringLiteral("Trailer Timed Out"),
                          QStringLiteral("did not start in time"));
            EXPECT_EQ(controller().webviewController(), nullptr);
            EXPECT_EQ(updates, 1);
        }
        // The engine answers only now, after the wait is over. The checks below prove that this
        // late answer loads no address, subscribes to no events and does not start the watchdog
        // again.
        initialized.fire();
        EXPECT_TRUE(view->loadedUrls.empty());
        EXPECT_FALSE(view->events.has_value());
        EXPECT_FALSE(timers.isActive(QStringLiteral("trailerWatchdog")));
        // In the last case the controller is gone, and controller() would quietly build a new one.
        if (m_controller) {
            EXPECT_EQ(controller().webviewController(), nullptr);
            // Closing is not a failure, so the status stays at loading. Only the timeout changes
            // it, with a single update that the late answer must not repeat.
            EXPECT_EQ(controller().status(), c.timesOut ? EmbedStatus::unavailable : EmbedStatus::loading);
            EXPECT_EQ(updates, c.timesOut ? 1 : 0);
        }
        testing::runTask(std::move(start));
    }
}

TEST_F(TrailerEmbedControllerTest, AVideoIdLoadsTheHostPageWrittenToTheFolder) {
    // The short link is reduced to its video ID and takes the host page route, so the ID shows up
    // again as the "v" query value of the loaded address.
    load(QStringLiteral("https://youtu.be/") + kVideoId);
    EXPECT_EQ(controller().status(), EmbedStatus::loading);
    EXPECT_FALSE(controller().usesDirectNavigation());
    ASSERT_EQ(backend.views.size(), 1u);
    const auto &view = backend.view();
    // The value is alpha, red, green, blue: fully opaque FF, then 07, 0A and 0F.
    EXPECT_EQ(view.background, QColor::fromRgba(0xFF070A0F));
    EXPECT_TRUE(view.popupsDenied);
    ASSERT_EQ(view.loadedUrls.size(), 1u);
    const QUrl loaded = view.loadedUrls.front();
    EXPECT_EQ(loaded.scheme(), QStringLiteral("https"));
    EXPECT_EQ(loaded.path(), QStringLiteral("/trailer_embed.html"));
    EXPECT_EQ(QUrlQuery(loaded).queryItemValue(QStringLiteral("v")), kVideoId);
    const QString hostFolder = folder.path() + QStringLiteral("/trailer_host");
    // The page is served over https from a virtual host mapped to the folder on disk. The fake
    // records each mapping as "host -> folder", and the host must be the one in the loaded
    // address.
    EXPECT_EQ(view.virtualHosts, QStringList{loaded.host() + QStringLiteral(" -> ") + hostFolder});
    QFile page(hostFolder + QStringLiteral("/trailer_embed.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The script address from the settings has to end up in the page as written.
    EXPECT_TRUE(page.readAll().contains("http://127.0.0.1:9/iframe_api"));
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(timers.isActive(QStringLiteral("trailerWatchdog")));
    EXPECT_EQ(timers.interval(QStringLiteral("trailerWatchdog")), std::chrono::seconds(16));
}

// Codes 2 and 100 mean the video is unavailable, and 101, 150 and 153 mean its owner blocks
// embedding. Anything else, including 5, a word or no code at all, is a general playback error.
// Messages come as JSON text or as a ready map, and a code may be a number or a string: "101" and
// 101 are the same.
TEST_F(TrailerEmbedControllerTest, PageErrorCodesFollowTheTable) {
    struct Case {
        QVariant message;
        EmbedStatus status;
        QString title;
        QString messagePart;
    };
    const auto map = [](QVariant code) {
        return QVariant(QVariantMap{{QStringLiteral("type"), QStringLiteral("error")}, {QStringLiteral("code"), code}});
    };
    const Case cases[] = {
        {QStringLiteral(R"({"type":"error","code":2,"reason":"invalid_video_id"})"), EmbedStatus::unavailable,
         QStringLiteral("Trailer Unavailable"), QStringLiteral("no longer available")},
        {map(100), EmbedStatus::unavailable, QStringLiteral("Trailer Unavailable"), QString()},
        {QStringLiteral(R"({"type":"error","code":150})"), EmbedStatus::embeddingBlocked,
         QStringLiteral("Embedding Disabled by Video Owner"), QStringLiteral("(Error 150)")},
        {map(QStringLiteral("101")), EmbedStatus::embeddingBlocked, QStringLiteral("Embedding Disabled by Video Owner"),
         QStringLiteral("(Error 101)")},
        {QStringLiteral(R"({"type":"error","code":"153"})"), EmbedStatus::embeddingBlocked,
         QStringLiteral("Embedding Disabled by Video Owner"), QStringLiteral("(Error 153)")},
        {map(5), EmbedStatus::unavailable, QStringLiteral("Trailer Playback Error"),
         QStringLiteral("encountered an error")},
        {QStringLiteral(R"({"type":"error","code":"network_error"})"), EmbedStatus::unavailable,
         QStringLiteral("Trailer Playback Error"), QString()},
        {QStringLiteral(R"({"type":"error"})"), EmbedStatus::unavailable, QStringLiteral("Trailer Playback Error"),
         QString()},
    };
    for (const Case &c : cases) {
        // A map has no string form, so for those messages only the title identifies the case.
        SCOPED_TRACE((c.message.toString() + c.title).toStdString());
        m_controller.reset();
        load(kVideoId);
        backend.post(c.message);
        expectFailure(c.status, c.title, c.messagePart);
        // A reported error ends the loading phase, so no timeout may follow and overwrite its
        // title.
        EXPECT_FALSE(timers.isActive(QStringLiteral("trailerWatchdog")));
    }
}

TEST_F(TrailerEmbedControllerTest, ReadyAfterATimeoutReportSwitchesBackAndStateOnlyEndsLoading) {
    load(kVideoId);
    backend.post(R"({"type":"error","code":"timeout","reason":"iframe_api_timeout"})");
    expectFailure(EmbedStatus::unavailable, QStringLiteral("Trailer Playback Error"));
    // A state message ends loading but does not lift an error; only "ready" does that.
    backend.post(R"({"type":"state","state":1})");
    EXPECT_EQ(controller().status(), EmbedStatus::unavailable);
    const int before = updates;
    backend.post(R"({"type":"ready","videoId":"dQw4w9WgXcQ"})");
    EXPECT_EQ(controller().status(), EmbedStatus::ready);
    // A second "ready" changes nothing and must not notify again, hence exactly one update since
    // the count was taken.
    backend.post(R"({"type":"ready"})");
    EXPECT_EQ(updates, before + 1);

    m_controller.reset();
    load(kVideoId);
    // While still loading, a state message is enough to count as ready, even without a state
    // value.
    backend.post(QVariant(QVariantMap{{QStringLiteral("type"), QStringLiteral("state")}}));
    EXPECT_EQ(controller().status(), EmbedStatus::ready);
    EXPECT_FALSE(timers.isActive(QStringLiteral("trailerWatchdog")));
}

TEST_F(TrailerEmbedControllerTest, LoadErrorsCountOnlyWhileLoading) {
    load(kVideoId);
    // A cancelled load is no failure, so the player goes on loading.
    backend.failLoad(QStringLiteral("operationCanceled"), true);
    EXPECT_EQ(controller().status(), EmbedStatus::loading);
    backend.failLoad(QStringLiteral("connectionAborted"));
    expectFailure(EmbedStatus::unavailable, QStringLiteral("Network Error Loading Trailer"),
                  QStringLiteral("trailer service (connectionAborted). Check"));

    m_controller.reset();
    load(kVideoId);
    // The earlier network error belonged to the previous controller; a new one starts without a
    // title.
    EXPECT_EQ(controller().errorTitle(), std::nullopt);
    backend.post(R"({"type":"ready"})");
    // Once the page is ready, the same error that failed the load above is ignored.
    backend.failLoad(QStringLiteral("connectionAborted"));
    EXPECT_EQ(controller().status(), EmbedStatus::ready);
}

TEST_F(TrailerEmbedControllerTest, TheWatchdogTimesOutOnlyALoadingPlayer) {
    load(kVideoId);
    ASSERT_TRUE(timers.fire(QStringLiteral("trailerWatchdog")));
    // Here the page was already loading, so the text says it did not respond. When the engine
    // itself hangs, the same title comes with "did not start in time".
    expectFailure(EmbedStatus::unavailable, QStringLiteral("Trailer Timed Out"),
                  QStringLiteral("did not respond in time"));
}

TEST_F(TrailerEmbedControllerTest, APlainAddressIsReadyWhenItsNavigationCompletes) {
    load(QStringLiteral("https://example.com/trailer.mp4"));
    EXPECT_TRUE(controller().usesDirectNavigation());
    ASSERT_EQ(backend.view().loadedUrls.size(), 1u);
    EXPECT_EQ(backend.view().loadedUrls.front(), QUrl(QStringLiteral("https://example.com/trailer.mp4")));
    // A direct address needs no host page, so no folder is mapped.
    EXPECT_TRUE(backend.view().virtualHosts.isEmpty());
    // A plain address sends no messages of its own, so the completed navigation is the sign that
    // it is ready.
    backend.completeNavigation();
    EXPECT_EQ(controller().status(), EmbedStatus::ready);
    EXPECT_FALSE(timers.isActive(QStringLiteral("trailerWatchdog")));
}

TEST_F(TrailerEmbedControllerTest, TheHostPageWaitsForItsMessagesNotForNavigation) {
    load(kVideoId);
    // The host page having loaded says nothing about the player inside it, so the status has to
    // wait for a page message.
    backend.completeNavigation();
    EXPECT_EQ(controller().status(), EmbedStatus::loading);
}

TEST_F(TrailerEmbedControllerTest, MessagesThatAreNotAMapAreIgnoredAndEscapeOnlyCallsBack) {
    load(kVideoId);
    int escapes = 0;
    controller().onEscapeRequested = [&] { ++escapes; };
    const int before = updates;
    // These are broken JSON, a JSON list, a JSON string, a number, a list value and a map of
    // unknown type. None may change the status or cause an update.
    for (const QVariant &message :
         {QVariant(QStringLiteral("not json")), QVariant(QStringLiteral(R"(["ready"])")),
          QVariant(QStringLiteral(R"("ready")")), QVariant(42), QVariant(QVariantList{QStringLiteral("ready")}),
          QVariant(QStringLiteral(R"({"type":"unknown"})"))})
        backend.post(message);
    EXPECT_EQ(controller().status(), EmbedStatus::loading);
    EXPECT_EQ(updates, before);
    backend.post(R"({"type":"escape"})");
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(controller().status(), EmbedStatus::loading);
    // Escape says nothing about the player, so the watchdog keeps running.
    EXPECT_TRUE(timers.isActive(QStringLiteral("trailerWatchdog")));
}

TEST_F(TrailerEmbedControllerTest, TeardownRunsOnceIgnoringFailedStepsAndSilencesEverything) {
    load(kVideoId);
    // Taken before teardown, after which the controller no longer gives access to its view.
    std::shared_ptr<testing::FakeWebViewRecord> view = backend.views.back();
    controller().onEscapeRequested = [] { ADD_FAILURE() << "escape after teardown"; };
    testing::runTask(controller().stopAndDispose());
    // The second call finds the teardown done and must not repeat a step; the counts of one below
    // depend on that.
    testing::runTask(controller().stopAndDispose());
    EXPECT_TRUE(controller().isDisposed());
    EXPECT_EQ(controller().webviewController(), nullptr);
    EXPECT_EQ(view->disposals, 1);
    EXPECT_EQ(view->scripts,
              QStringList{QStringLiteral("try { if (window.stopTrailer) window.stopTrailer(); } catch (_) {}")});
    // The blank page that replaces the trailer once the stop script is over.
    EXPECT_EQ(view->stringContents.size(), 1);
    EXPECT_EQ(view->stops, 1);
    EXPECT_FALSE(view->events.has_value());
    EXPECT_FALSE(timers.isActive(QStringLiteral("trailerWatchdog")));
    // Teardown reports no status of its own, so the last one stays.
    EXPECT_EQ(controller().status(), EmbedStatus::loading);
}

// The view goes whatever became of the stop script, but the script's failure is not lost.
TEST_F(TrailerEmbedControllerTest, AFailedStopScriptIsLogged) {
    // Nothing is arranged to fail here: the fake's teardown steps fail by default, and the
    // expected warning carries its error text.
    load(kVideoId);
    testing::runTask(controller().stopAndDispose());
    EXPECT_EQ(backend.view().disposals, 1);
    QStringList warnings;
    // Filtered by level and tag, so other log entries do not disturb the check that exactly one
    // warning was written.
    for (const SafeLogEntry &entry : logger.entries())
        if (entry.level() == LogLevel::warning && entry.tag() == QStringLiteral("TrailerEmbed"))
            warnings << entry.message();
    EXPECT_EQ(warnings, QStringList{QStringLiteral("The page's stop script failed: each teardown step may fail")});
}

// The page's process ends with its view, so nothing after the stop script may run before the page has run it:
// not the blank page, which would replace the page, nor the disposal. Every call waits for that one teardown.
TEST_F(TrailerEmbedControllerTest, TheTeardownWaitsForThePageToRunItsStopScript) {
    struct Case {
        const char *name;
        // How the wait ends: the page runs the script, the page never does and the limit passes, or the
        // controller's owner lets it go.
        std::function<void(testing::Trigger &)> end;
    };
    const Case cases[] = {
        {"the page ran it", [](testing::Trigger &script) { script.fire(); }},
        {"the limit passed",
         [this](testing::Trigger &) { EXPECT_TRUE(timers.fire(QStringLiteral("trailerStopScript"))); }},
        {"the controller is destroyed", [this](testing::Trigger &) { m_controller.reset(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_controller.reset();
        backend = FakeWebViewBackend();
        testing::Trigger script;
        // Holds the stop script open, which keeps the teardown at its first step.
        backend.nextView.scriptGate = &script;
        load(kVideoId);
        const std::shared_ptr<testing::FakeWebViewRecord> view = backend.views.back();
        QCoro::Task<> first = controller().stopAndDispose();
        // Joins the teardown already under way: it stays pending with the first call and runs no
        // second script.
        QCoro::Task<> second = controller().stopAndDispose();
        EXPECT_EQ(view->scripts.size(), 1);
        EXPECT_FALSE(first.isReady());
        EXPECT_FALSE(second.isReady());
        EXPECT_TRUE(view->stringContents.isEmpty());
        EXPECT_EQ(view->stops, 0);
        EXPECT_EQ(view->disposals, 0);
        // Set as soon as teardown begins, not when it ends.
        EXPECT_TRUE(controller().isDisposed());
        // This wait has a time limit under its own name, apart from the watchdog.
        EXPECT_TRUE(timers.isActive(QStringLiteral("trailerStopScript")));

        // In the last case the owner goes while both tasks are pending. They still have to
        // complete, with the remaining steps run once, just as after an answer or a timeout.
        c.end(script);
        EXPECT_TRUE(first.isReady());
        EXPECT_TRUE(second.isReady());
        EXPECT_EQ(view->stringContents.size(), 1);
        EXPECT_EQ(view->stops, 1);
        EXPECT_EQ(view->disposals, 1);
        EXPECT_FALSE(timers.isActive(QStringLiteral("trailerStopScript")));
        // A page that answers late changes nothing.
        script.fire();
        EXPECT_EQ(view->scripts.size(), 1);
        EXPECT_EQ(view->disposals, 1);
        testing::runTask(std::move(first));
        testing::runTask(std::move(second));
    }
}

TEST_F(TrailerEmbedControllerTest, DisposalDuringStartUpLeavesNoWebView) {
    testing::Trigger versionAnswer;
    // The engine's version is asked for before a view is created, so disposal during this wait
    // must prevent the view altogether.
    backend.versionGate = &versionAnswer;
    QCoro::Task<> start = controller().initializeAndLoad(kVideoId);
    testing::runTask(controller().stopAndDispose());
    versionAnswer.fire();
    testing::runTask(std::move(start));
    EXPECT_TRUE(backend.views.empty());

    m_controller.reset();
    backend = FakeWebViewBackend();
    testing::Trigger initialized;
    // The second half disposes one step later, when the view exists but is not yet initialized. It
    // then has to be released instead of never created.
    backend.nextView.initializeGate = &initialized;
    start = controller().initializeAndLoad(kVideoId);
    ASSERT_EQ(backend.views.size(), 1u);
    testing::runTask(controller().stopAndDispose());
    initialized.fire();
    testing::runTask(std::move(start));
    EXPECT_GE(backend.view().disposals, 1);
    // No page was loaded, so there is nothing for a stop script to stop.
    EXPECT_TRUE(backend.view().scripts.isEmpty());
    EXPECT_TRUE(backend.view().loadedUrls.empty());
    EXPECT_FALSE(backend.view().events.has_value());
    EXPECT_EQ(controller().webviewController(), nullptr);
    EXPECT_EQ(controller().status(), EmbedStatus::loading);
}

TEST_F(TrailerEmbedControllerTest, AHostFolderReplacedByALinkEndsTheLoadWithoutWritingThroughIt) {
    QTemporaryDir elsewhere;
    // Placed before the first controller exists, at the very path where the host page would be
    // written.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder.path() + QStringLiteral("/trailer_host")));
    load(kVideoId);
    expectFailure(EmbedStatus::unavailable, QStringLiteral("Failed to Load Trailer"),
                  QStringLiteral("Could not prepare the embedded YouTube trailer player."));
    // The view was created, but a host page that could not be prepared must not be navigated to.
    EXPECT_TRUE(backend.view().loadedUrls.empty());
    // An empty target folder proves that no file was written through the link.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

} // namespace
} // namespace nimbral
