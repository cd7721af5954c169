/*
 * Drives a signed-in player through movies, series and a direct stream and takes a screenshot at
 * each stop. run() starts a loopback server, hands its account to _photographWorkspace, closes the
 * server whatever happened and then rethrows the failure it kept. The steps share one controller,
 * and fixed waits give the interface time to load or settle before each picture, so both the order
 * and the waits matter. The tools hold references to the controller, logger and timers, which must
 * outlive the run.
 */
#include "harness/ui_upgrades_verification.h"

#include "application/player_controller.h"
#include "core/logging/safe_logger.h"
#include "harness/harness_category.h"
#include "harness/harness_wait.h"
#include "harness/mock_xtream_server.h"

#include <exception>
#include <memory>

namespace nimbral {

namespace {

using std::chrono::milliseconds;

class UiUpgradesVerification {
public:
    explicit UiUpgradesVerification(UiUpgradesVerificationTools tools) : m_tools(std::move(tools)) {}

    QCoro::Task<> run() {
        m_tools.logger.info(harnessCategory(HarnessEntry::uiUpgradesScreenshotVerification).tag,
                            harnessCategory(HarnessEntry::uiUpgradesScreenshotVerification).startLine);
        co_await _wait(milliseconds(1200));
        const std::unique_ptr<MockXtreamServer> server = MockXtreamServer::start(MockXtreamFixtureSet::uiUpgrades());
        std::exception_ptr failure;
        try {
            XtreamCredentials credentials = server->fixtures().account().credentials(server->address());
            co_await _photographWorkspace(std::move(credentials));
        } catch (...) {
            // The failure is kept instead of handled here so that the server is closed first and
            // the error is thrown on afterwards; with no failure the pointer stays null.
            failure = std::current_exception();
        }
        server->close();
        if (failure) std::rethrow_exception(failure);
    }

private:
    QCoro::Task<> _photographWorkspace(XtreamCredentials credentials) {
        PlayerController &controller = m_tools.controller;
        co_await controller.connectXtreamCodes(std::move(credentials));
        co_await _wait(milliseconds(1000));

        controller.selectSection(ContentSection::movies);
        co_await _wait(milliseconds(900));
        co_await m_tools.screenshot(QStringLiteral("08_movies_poster_grid.png"));

        controller.selectSection(ContentSection::series);
        co_await _wait(milliseconds(500));
        // A copy of the list's handle: the controller replaces the list while the series opens.
        if (const SeriesItemListPtr series = controller.filteredSeries(); !series->empty()) {
            co_await controller.selectSeries(series->front());
            co_await _wait(milliseconds(900));
        }
        // Taken even when the series list is empty; the picture then shows the section without an
        // opened series.
        co_await m_tools.screenshot(QStringLiteral("09_series_details_episodes.png"));

        controller.selectSection(ContentSection::liveTv);
        co_await controller.openDirectStreamUrl(m_tools.testStreamUrl, QStringLiteral("Big Buck Bunny 1080p FHD"),
                                                QStringLiteral("Cinema Broadcast"));
        co_await _wait(milliseconds(4000));

        co_await _switchFullscreen(true);
        // Longer than the stage's 3 s, so its controls have hidden themselves.
        co_await _wait(milliseconds(4200));
        co_await m_tools.screenshot(QStringLiteral("10_fullscreen_playback_autohide.png"));
        co_await _switchFullscreen(false);
        // Gives the window time to leave fullscreen before the caller goes on to close the server.
        co_await _wait(milliseconds(500));
    }

    // The controller's flag, then the window; a failure of either is ignored and skips what follows it.
    QCoro::Task<> _switchFullscreen(bool enter) {
        try {
            m_tools.controller.setFullscreen(enter);
            co_await m_tools.nativeFullscreen(enter);
        } catch (const std::exception &) {
        }
    }

    QCoro::Task<> _wait(milliseconds duration) { return harnessWait(m_tools.timers, duration); }

    UiUpgradesVerificationTools m_tools;
};

} // namespace

QCoro::Task<> runUiUpgradesVerification(UiUpgradesVerificationTools tools) {
    // The object lives in this coroutine's frame, so it outlasts the suspensions of run(), which
    // works through its this pointer.
    UiUpgradesVerification verification(std::move(tools));
    co_await verification.run();
}

} // namespace nimbral
