/*
 * Connects the controller to a loopback server with the runtime fixtures and takes one screenshot
 * after a second's wait.
 */
#include "harness/xtream_loopback_verification.h"

#include "application/player_controller.h"
#include "harness/harness_wait.h"
#include "harness/mock_xtream_server.h"

#include <exception>
#include <memory>

namespace nimbral {

QCoro::Task<> verifyXtreamLoopbackIntegration(PlayerController &controller, PlaybackTimerSource &timers,
                                              ScreenshotAction screenshot) {
    const std::unique_ptr<MockXtreamServer> server = MockXtreamServer::start(MockXtreamFixtureSet::runtime());
    std::exception_ptr failure;
    try {
        XtreamCredentials credentials = server->fixtures().account().credentials(server->address());
        co_await controller.connectXtreamCodes(std::move(credentials));
        co_await harnessWait(timers, std::chrono::seconds(1));
        co_await screenshot(QStringLiteral("07_xtream_live_tv_loaded.png"));
    } catch (...) {
        // Held until the server is closed below, then thrown on to the caller; a failed sign-in
        // therefore skips the wait and the screenshot but not the close.
        failure = std::current_exception();
    }
    server->close();
    if (failure) std::rethrow_exception(failure);
}

} // namespace nimbral
