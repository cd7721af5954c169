/*
 * Signs in to a mock provider server, sets language and subtitle preferences, then photographs the
 * settings pages at three text scales. The server starts before the sign-in and is closed after
 * the last capture, also when a step throws. The captures share one set of tools and are awaited
 * one by one, so their windows do not compete for the top of the dialog stack. Without a router
 * that can show dialogs, only the sign-in and the preferences are carried out.
 */
#include "harness/settings_typography_verification.h"

#include "application/player_controller.h"
#include "core/logging/safe_logger.h"
#include "harness/harness_category.h"
#include "harness/harness_wait.h"
#include "harness/mock_xtream_server.h"
#include "presentation/dialogs/dialog_router.h"

#include <exception>
#include <memory>

namespace nimbral {

namespace {

using std::chrono::milliseconds;

// Built on the first call and kept, so the returned reference stays valid for every later log
// line.
const HarnessCategory &category() {
    static const HarnessCategory settings = harnessCategory(HarnessEntry::settingsTypographyScreenshotVerification);
    return settings;
}

QString trueOrFalse(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QCoro::Task<> signInAndPrefer(PlayerController &controller, const MockXtreamServer &server) {
    XtreamConnectOptions options;
    // The name mixes Latin and Arabic script, so a page that shows it has to lay out text in both
    // directions.
    options.playlistName = QStringLiteral("Living Room 4K • قنوات العائلة العربية");
    options.rememberOnDevice = true;
    XtreamCredentials credentials = server.fixtures().account().credentials(server.address());
    // A failed sign-in leaves the pages without a source, which is still worth photographing.
    (void)co_await controller.connectXtreamCodes(std::move(credentials), std::move(options));

    PlaybackPreferences::Changes changes;
    changes.preferredAudioLanguage = QStringLiteral("en");
    changes.preferredSubtitleLanguage = QStringLiteral("ar");
    changes.subtitlesEnabled = true;
    changes.subtitleFontSize = 24.0;
    // The changes are applied to the controller's present preferences, not to defaults, and
    // nothing in this run puts the old ones back.
    PlaybackPreferences preferences = controller.playbackPreferences().copyWith(changes);
    (void)co_await controller.updatePlaybackPreferences(std::move(preferences));
}

QCoro::Task<> captureEveryPage(PlayerController &controller, const SettingsCaptureTools &tools) {
    const SettingsCapture atFullSize[] = {
        {SettingsSection::sourcesAccounts, QStringLiteral("21_settings_01_sources_accounts_100pct.png")},
        {SettingsSection::playback, QStringLiteral("22_settings_02_playback_100pct.png")},
        {SettingsSection::audioSubtitles, QStringLiteral("23_settings_03_audio_subtitles_100pct.png")},
        {SettingsSection::appearance, QStringLiteral("24_settings_04_appearance_100pct.png")},
        {SettingsSection::about, QStringLiteral("25_settings_05_about_100pct.png")},
    };
    for (const SettingsCapture &capture : atFullSize)
        co_await captureSettingsSection(tools, capture);

    // Diagnostics are switched on before the window is built and off only after the awaited
    // capture, so the page does not change while it is photographed.
    controller.setDiagnosticsEnabled(true);
    // The last three values are the sidebar focus, the scale and the scroll offset; this is the
    // only capture that moves the focus.
    const SettingsCapture advanced{SettingsSection::advanced, QStringLiteral("26_settings_06_advanced_100pct.png"),
                                   true, 1.0, 240.0};
    co_await captureSettingsSection(tools, advanced);
    controller.setDiagnosticsEnabled(false);

    // 1.25 and 1.5 differ from 1.0, so these requests override the text scale, which the earlier
    // ones leave alone. The first keeps the default offset of 0 and so skips the scrolling and its
    // wait.
    const SettingsCapture scaled[] = {
        {SettingsSection::playback, QStringLiteral("27_settings_playback_125pct_scale.png"), false, 1.25},
        {SettingsSection::audioSubtitles, QStringLiteral("28_settings_audio_arabic_150pct_scale.png"), false, 1.5,
         210.0},
    };
    for (const SettingsCapture &capture : scaled)
        co_await captureSettingsSection(tools, capture);
}

} // namespace

QCoro::Task<> runSettingsTypographyVerification(SettingsTypographyVerificationTools tools) {
    PlayerController &controller = tools.controller;
    SafeLogger &logger = tools.capture.logger;
    logger.info(category().tag, category().startLine);
    co_await harnessWait(tools.capture.timers, milliseconds(1200));

    const std::unique_ptr<MockXtreamServer> server = MockXtreamServer::start(MockXtreamFixtureSet::settings());
    std::exception_ptr failure;
    try {
        co_await signInAndPrefer(controller, *server);
        const bool routerFound = !tools.capture.router.isNull();
        // The presenter is asked for only when the router exists. Both answers are logged, so a
        // run without pictures shows which of the two was lacking.
        const bool hostFound = routerFound && tools.capture.router->hasPresenter();
        logger.info(category().tag, QStringLiteral("Navigator ready: navState=") + trueOrFalse(routerFound) +
                                        QStringLiteral(", overlayCtx=") + trueOrFalse(hostFound));
        if (routerFound && hostFound) co_await captureEveryPage(controller, tools.capture);
    } catch (...) {
        // Held back until the server is closed, then thrown on to the caller, so success and
        // failure pass through the same close().
        failure = std::current_exception();
    }
    server->close();
    if (failure) std::rethrow_exception(failure);
}

} // namespace nimbral
