/*
 * Drives the controller through live TV and the TV guide against a local mock provider and takes
 * three screenshots. The outer coroutine owns the tools and the server; the inner one borrows both
 * by reference, so it must be awaited to its end before either goes. Fixed waits stand between the
 * state changes and each picture.
 */
#include "harness/epg_screenshot_verification.h"

#include "application/player_controller.h"
#include "core/logging/safe_logger.h"
#include "core/time/clock.h"
#include "harness/harness_category.h"
#include "harness/harness_wait.h"
#include "harness/mock_xtream_server.h"

#include <exception>
#include <memory>

namespace nimbral {

namespace {

using std::chrono::milliseconds;

// A missing schedule and a schedule without a list both count as 0, so a count above 0 proves that
// both pointers can be followed.
size_t programmeCount(const ChannelEpgSchedulePtr &schedule) {
    return schedule && schedule->programs() ? schedule->programs()->size() : 0;
}

QCoro::Task<> photographGuide(const EpgScreenshotVerificationTools &tools, const MockXtreamServer &server) {
    PlayerController &controller = tools.controller;
    XtreamConnectOptions options;
    options.playlistName = QStringLiteral("Living Room 4K");
    options.rememberOnDevice = false;
    XtreamCredentials credentials = server.fixtures().account().credentials(server.address());
    // A failed sign-in leaves no channels, and the run goes to its end.
    (void)co_await controller.connectXtreamCodes(std::move(credentials), std::move(options));

    controller.selectSection(ContentSection::liveTv);
    const ChannelListPtr channels = controller.filteredChannels();
    if (!channels || channels->empty()) co_return;

    const ChannelPtr first = channels->front();
    co_await controller.selectChannel(first);
    co_await harnessWait(tools.timers, milliseconds(4000));
    co_await tools.screenshot(QStringLiteral("16_simplified_live_tv_now_next.png"));

    controller.openTvGuideForChannel(first);
    controller.updateTvGuideVisibleChannels(*channels);
    co_await harnessWait(tools.timers, milliseconds(900));

    if (channels->size() >= 2) {
        const ChannelPtr second = (*channels)[1];
        // The load is awaited before the cache is read; a schedule that is still missing then
        // counts as 0 below.
        co_await controller.loadEpgForChannel(second, false);
        const ChannelEpgSchedulePtr schedule = controller.getCachedScheduleForChannel(*second);
        // Index 1 needs two programmes: with 0 or 1 only the channel is selected.
        if (programmeCount(schedule) >= 2)
            controller.selectTvGuideChannelAndProgram(second, (*schedule->programs())[1]);
        else
            controller.selectTvGuideChannel(second);
    }
    co_await harnessWait(tools.timers, milliseconds(600));
    // The numbers in the file names do not follow the order of capture: 16 is taken first, then
    // 15, then 17.
    co_await tools.screenshot(QStringLiteral("15_dedicated_tv_guide_tab.png"));

    controller.selectTvGuideChannel(first);
    const ChannelEpgSchedulePtr firstSchedule = controller.getCachedScheduleForChannel(*first);
    if (programmeCount(firstSchedule) > 0) controller.selectGuideProgram(firstSchedule->programs()->front());
    // The panel shows only in diagnostics mode, which a harness flag alone does not turn on.
    controller.setDiagnosticsEnabled(true);
    controller.setEpgDiagnosticsExpanded();
    co_await harnessWait(tools.timers, milliseconds(600));
    co_await tools.screenshot(QStringLiteral("17_tv_guide_epg_diagnostics.png"));
}

} // namespace

QCoro::Task<> runEpgScreenshotVerification(EpgScreenshotVerificationTools tools) {
    const HarnessCategory category = harnessCategory(HarnessEntry::epgScreenshotVerification);
    tools.logger.info(category.tag, category.startLine);
    co_await harnessWait(tools.timers, milliseconds(1200));

    const std::unique_ptr<MockXtreamServer> server =
        MockXtreamServer::start(MockXtreamFixtureSet::guide(tools.clock.now(), tools.testStreamUrl));
    // The exception is held back so that one close serves both the normal and the failing path,
    // and is rethrown after it. A failure in starting the server comes before the try and goes
    // straight to the caller.
    std::exception_ptr failure;
    try {
        co_await photographGuide(tools, *server);
    } catch (...) {
        failure = std::current_exception();
    }
    server->close();
    if (failure) std::rethrow_exception(failure);
}

} // namespace nimbral
