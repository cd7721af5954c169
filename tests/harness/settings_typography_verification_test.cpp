/*
 * Drives the settings typography verification against a real player controller and records what
 * the settings window was asked to show at each screenshot. SettingsRun does the whole run in its
 * constructor, so a test only inspects what is left afterwards: the photographs, the log, the
 * router and the controller. The run gets two callbacks from it: one wraps the dialog inputs in a
 * request for the router, the other reads the top request back from the fake host instead of
 * taking a picture. Leaving the host out is the second case, in which no picture may be asked for.
 */
#include "application/player_controller.h"
#include "application/services/xtream_service.h"
#include "core/async/run_detached.h"
#include "harness/immediate_timer_source.h"
#include "harness/settings_typography_verification.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/fake_dialog_presenter.h"
#include "presentation/screens/home_screen_state.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::ImmediateTimerSource;
using testing::runTask;

// The settings window as shown when a photograph was taken.
struct SettingsPhotograph {
    QString fileName;
    // Stays empty when no dialog is on top or when its inputs are of another type, so a wrong
    // dialog shows up as a failed comparison.
    std::optional<SettingsSection> section{};
    // Empty when the request sets no text scale of its own, which is what the 100 percent pictures
    // expect.
    std::optional<double> textScale{};
    bool diagnostics = false;
};

// The whole run on the real Xtream client against the loopback provider and the router's fake host.
class SettingsRun {
public:
    // The host has to exist before the verification starts, since the run looks for it and logs
    // the result as overlayCtx.
    explicit SettingsRun(bool withHost) {
        ControllerDependencies dependencies = rig.dependencies();
        // Swaps only the Xtream client; the other dependencies stay those of the rig.
        dependencies.xtreamClient = std::make_shared<XtreamServiceAdapter>(rig.logger);
        controller = std::make_unique<testing::PlayerControllerPeer>(rig.logger, rig.engine, dependencies);
        runTask(controller->initialize(false));
        if (withHost) host.emplace(router);
        runTask(runSettingsTypographyVerification(SettingsTypographyVerificationTools{
                    .controller = *controller,
                    .capture = {
                        .router = &router,
                        .settingsWindow =
                            [](PlaybackSettingsDialogInputs inputs) {
                                // The inputs are stored in a std::any under exactly the type that
                                // photograph() casts back to. Changing one without the other would
                                // leave every recorded section empty.
                                DialogRequest request;
                                request.component = QStringLiteral("PlaybackSettingsDialog");
                                request.inputs = std::move(inputs);
                                return request;
                            },
                        .window = nullptr,
                        .screenshot = [this](QString fileName) { return photograph(std::move(fileName)); },
                        .timers = timers,
                        .logger = rig.logger,
                    },
                }),
                nimbral::testing::kPatientWait);
        // Detached work can go on after the awaited run has returned. Waiting for it here keeps it
        // from changing the controller or the log while a test reads them.
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
    }

    // Stands in for the real screenshot and copies the dialog state at that moment, because later
    // steps replace it. It uses the host without a check, so it may be called only in a run that
    // has one.
    QCoro::Task<> photograph(QString fileName) {
        SettingsPhotograph taken{.fileName = std::move(fileName), .diagnostics = controller->isDiagnosticsEnabled()};
        if (const DialogRequest *top = host->top()) {
            taken.textScale = top->textScale;
            // The pointer form of any_cast yields null for another type instead of throwing.
            if (const auto *inputs = std::any_cast<PlaybackSettingsDialogInputs>(&top->inputs))
                taken.section = inputs->initialSection;
        }
        photographs.push_back(std::move(taken));
        return testing::finishedTask();
    }

    // The controller and the client write to the same logger, so the run's own entries are picked
    // out by tag.
    QStringList ownMessages() const {
        QStringList found;
        for (const SafeLogEntry &entry : rig.logger.entries())
            if (entry.tag() == QStringLiteral("SettingsVerifier")) found.append(entry.message());
        return found;
    }

    // The order of these members matters on destruction, which goes from last to first: the
    // controller goes before the rig whose logger and engine it was built from, and the host goes
    // before its router.
    ControllerRig rig;
    ImmediateTimerSource timers;
    HomeScreenState home;
    DialogRouter router{home};
    std::optional<testing::FakeDialogPresenter> host;
    std::unique_ptr<testing::PlayerControllerPeer> controller;
    std::vector<SettingsPhotograph> photographs;
};

TEST(SettingsTypographyVerificationTest, PhotographsEveryPageWithTheRememberedSourceAndThePreferencesSet) {
    SettingsRun run(true);
    EXPECT_TRUE(run.ownMessages().contains(QStringLiteral("Navigator ready: navState=true, overlayCtx=true")));

    struct Expected {
        const char *fileName;
        SettingsSection section;
        std::optional<double> textScale;
        bool diagnostics;
    };
    // In the order of the run. Diagnostics are on for the Advanced page alone, and the last two
    // rows show earlier pages again in larger text: 125 percent is a scale of 1.25 and 150 percent
    // is 1.5.
    const Expected expected[] = {
        {"21_settings_01_sources_accounts_100pct.png", SettingsSection::sourcesAccounts, std::nullopt, false},
        {"22_settings_02_playback_100pct.png", SettingsSection::playback, std::nullopt, false},
        {"23_settings_03_audio_subtitles_100pct.png", SettingsSection::audioSubtitles, std::nullopt, false},
        {"24_settings_04_appearance_100pct.png", SettingsSection::appearance, std::nullopt, false},
        {"25_settings_05_about_100pct.png", SettingsSection::about, std::nullopt, false},
        {"26_settings_06_advanced_100pct.png", SettingsSection::advanced, std::nullopt, true},
        {"27_settings_playback_125pct_scale.png", SettingsSection::playback, 1.25, false},
        {"28_settings_audio_arabic_150pct_scale.png", SettingsSection::audioSubtitles, 1.5, false},
    };
    // Stops the test on a different count, since the loop indexes both lists with the same i.
    ASSERT_EQ(run.photographs.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].fileName);
        EXPECT_EQ(run.photographs[i].fileName, QString::fromLatin1(expected[i].fileName));
        EXPECT_EQ(run.photographs[i].section, expected[i].section);
        EXPECT_EQ(run.photographs[i].textScale, expected[i].textScale);
        EXPECT_EQ(run.photographs[i].diagnostics, expected[i].diagnostics);
    }
    // Diagnostics were on for the sixth picture, so this shows that the run switches them off
    // again.
    EXPECT_FALSE(run.controller->isDiagnosticsEnabled());
    EXPECT_FALSE(run.router.isAnyOpen());

    const PlaybackPreferences &preferences = run.controller->playbackPreferences();
    EXPECT_EQ(preferences.preferredAudioLanguage(), QStringLiteral("en"));
    EXPECT_EQ(preferences.preferredSubtitleLanguage(), QStringLiteral("ar"));
    EXPECT_TRUE(preferences.subtitlesEnabled());
    EXPECT_EQ(preferences.subtitleFontSize(), 24.0);
    // Must hold before front() is used below, which is undefined on an empty list.
    ASSERT_EQ(run.controller->savedSources().size(), 1u);
    EXPECT_TRUE(run.controller->savedSources().front().rememberOnDevice());
    EXPECT_EQ(run.controller->savedSources().front().playlistName(),
              QString::fromUtf8("Living Room 4K • قنوات العائلة العربية"));
}

// The constructor returning normally is part of the check: a missing host has to end the run with
// a log entry, not with an exception.
TEST(SettingsTypographyVerificationTest, WithoutADialogHostItSaysSoAndPhotographsNothing) {
    SettingsRun run(false);
    EXPECT_TRUE(run.ownMessages().contains(QStringLiteral("Navigator ready: navState=true, overlayCtx=false")));
    EXPECT_TRUE(run.photographs.empty());
}

} // namespace
} // namespace nimbral
