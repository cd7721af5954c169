#include <gtest/gtest.h>

#include "core/logging/safe_logger.h"
#include "infrastructure/epg/xmltv_loader.h"
#include "support/kept_connection_server.h"
#include "support/run_task.h"

using namespace std::chrono_literals;
using nimbral::testing::KeptConnectionServer;
using nimbral::testing::runTask;
using nimbral::testing::stayIdleFor;

namespace nimbral {
namespace {

const QByteArray kOneChannelGuide = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv><channel id="one"><display-name>One</display-name></channel></tv>
)";

// curl counts idle time in whole seconds: under a limit of 0 s a connection idle for a second is not used again.
TEST(XmltvLoaderKeptConnectionTest, TheLoadersIdleLimitGovernsItsRequests) {
    EXPECT_EQ(XmltvLoaderSettings{}.keptConnectionIdleLimit, 10s);
    KeptConnectionServer server;
    server.route("/guide.xml", KeptConnectionServer::okReply(kOneChannelGuide));
    SafeLogger logger{std::nullopt, false};
    XmltvLoaderSettings settings;
    settings.keptConnectionIdleLimit = 0s;
    const XmltvLoader loader(logger, settings);
    const auto token = std::make_shared<OperationToken>(1);

    EXPECT_EQ(runTask(loader.loadFromUrlOrPath(server.url("/guide.xml"), token)).channels->size(), 1u);
    stayIdleFor(1100ms);
    EXPECT_EQ(runTask(loader.loadFromUrlOrPath(server.url("/guide.xml"), token)).channels->size(), 1u);

    EXPECT_EQ(server.connections(), 2);
}

} // namespace
} // namespace nimbral
