/*
 * Runs a library import and then fifty guide requests against one local https server, and compares
 * the TLS handshakes the server counted with the highest number of requests it had open at once.
 * The import and the guide requests go through two separate objects, so the reuse checked here has
 * to span both.
 */
#include <gtest/gtest.h>

#include "core/logging/safe_logger.h"
#include "infrastructure/xtream/mock_player_api.h"
#include "infrastructure/xtream/xtream_client.h"
#include "infrastructure/xtream/xtream_short_guide.h"
#include "support/loopback_certificate.h"
#include "support/run_task.h"

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using nimbral::testing::MockPlayerApi;
using nimbral::testing::runTask;

namespace nimbral {
namespace {

// An import and the guide requests that follow it, all to one https host, share connections: a new
// connection (a TLS handshake) only when more requests were in flight than connections were open.
TEST(XtreamConnectionReuseTest, AnImportAndFiftyGuideRequestsReuseTheirConnections) {
    const testing::ScopedTrust trust;
    MockPlayerApi api({}, testing::loopbackTls());
    // Holding replies back lets requests that are sent together overlap, so the in-flight peak
    // used as the limit below shows real concurrency.
    api.replyDelay = 20ms;
    SafeLogger logger{std::nullopt, false};
    const auto token = std::make_shared<OperationToken>(1);
    const XtreamCredentials credentials{api.serverUrl(), u"reuseViewer7"_s, u"reuseSecret7"_s, XtreamStreamFormat::mpegTs};
    ASSERT_TRUE(credentials.serverUrl.startsWith(u"https://"));

    XtreamClientSettings settings;
    settings.pause = [](std::chrono::milliseconds) { return testing::finishedTask(); };
    const XtreamClient client(logger, settings);
    runTask(client.connectAndLoadLibrary(credentials, {}, [](ImportPhase, const QString &) {}, token),
            nimbral::testing::kPatientWait);
    const qsizetype importRequests = api.server.requests().size();

    const XtreamShortGuide guide(logger);
    // runTask waits for one fetch to end before the next starts, so one open connection can serve
    // the loop.
    for (int stream = 1; stream <= 50; ++stream) {
        const Channel channel(Channel::Fields{.id = u"xtream_live_%1"_s.arg(stream),
                                              .name = u"Channel"_s,
                                              .streamUrl = api.serverUrl() + u"/live/reuseViewer7/reuseSecret7/%1.ts"_s.arg(stream)});
        runTask(guide.fetchChannelEpg(channel, credentials, token), nimbral::testing::kPatientWait);
    }

    EXPECT_GE(importRequests, 2);
    EXPECT_GE(api.server.requests().size(), importRequests + 50);
    // Without this, a count of zero handshakes would pass the next check.
    EXPECT_GE(api.server.tlsHandshakes(), 1);
    // A fresh connection for each request would give at least 52 handshakes here.
    EXPECT_LE(api.server.tlsHandshakes(), api.server.mostRequestsInFlight());
}

} // namespace
} // namespace nimbral
