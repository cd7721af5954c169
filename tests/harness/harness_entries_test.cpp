#include "harness/harness_entries.h"

#include "application/player_controller.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::runTask;

QStringList lifecycleMessages(const SafeLogger &logger) {
    QStringList messages;
    for (const SafeLogEntry &entry : logger.entries())
        if (entry.tag() == "AppLifecycle") messages.append(entry.message());
    return messages;
}

TEST(HarnessEntriesTest, TheFirstEntryRunsOnceAfterASuccessfulInitializationAndNoneAfterAFailure) {
    struct Case {
        const char *name;
        bool initializationFails;
        std::optional<HarnessEntry> entry;
        QStringList messages;
        QList<int> exits;
    };
    const Case cases[] = {
        {"no flag", false, std::nullopt, {}, {}},
        {"a screenshot run ends the process",
         false,
         HarnessEntry::epgScreenshotVerification,
         {"Harness entry --verify-epg is not built yet"},
         {0}},
        {"the runtime verification returns",
         false,
         HarnessEntry::automatedRuntimeVerification,
         {"Harness entry --verify-runtime is not built yet"},
         {}},
        {"a failed start runs nothing", true, HarnessEntry::epgScreenshotVerification, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        if (c.initializationFails)
            rig.engine.script.failNext("initialize", std::make_exception_ptr(std::runtime_error("no libmpv")));
        PlayerController &controller = rig.build();
        QList<int> exits;
        HarnessEntries entries(HarnessServices{controller, rig.logger, rig.vault->storage(), rig.engine, std::nullopt,
                                               [&exits](int code) { exits.append(code); }});
        if (c.initializationFails) {
            EXPECT_THROW(runTask(entries.runAfterInitialization(controller.initialize(false), c.entry)),
                         std::runtime_error);
        } else {
            runTask(entries.runAfterInitialization(controller.initialize(false), c.entry));
        }
        EXPECT_EQ(lifecycleMessages(rig.logger), c.messages);
        EXPECT_EQ(exits, c.exits);
    }
}

// Records which entry ran with which of start-up's objects.
class RecordingHarnessEntries final : public HarnessEntries {
public:
    using HarnessEntries::HarnessEntries;

    struct Call {
        HarnessEntry entry{};
        const PlayerController *controller = nullptr;
        const SafeLogger *logger = nullptr;
        const SourceVaultStorage *vault = nullptr;
        const PlaybackEngine *engine = nullptr;
        std::optional<QString> temporaryDirectory = std::nullopt;
        bool hasTemporaryDirectoryArgument = false;
    };
    std::vector<Call> calls;

protected:
    QCoro::Task<> _runAutomatedRuntimeVerification(PlayerController &controller, SafeLogger &logger) override {
        calls.push_back(
            {.entry = HarnessEntry::automatedRuntimeVerification, .controller = &controller, .logger = &logger});
        co_return;
    }
    QCoro::Task<> _runUiUpgradesScreenshotVerification(PlayerController &controller, SafeLogger &logger) override {
        calls.push_back(
            {.entry = HarnessEntry::uiUpgradesScreenshotVerification, .controller = &controller, .logger = &logger});
        co_return;
    }
    QCoro::Task<> _runHomeScreenScreenshotVerification(PlayerController &controller, SourceVaultStorage &vault,
                                                       std::optional<QString> directory, SafeLogger &logger) override {
        calls.push_back({.entry = HarnessEntry::homeScreenScreenshotVerification,
                         .controller = &controller,
                         .logger = &logger,
                         .vault = &vault,
                         .temporaryDirectory = directory,
                         .hasTemporaryDirectoryArgument = true});
        co_return;
    }
    QCoro::Task<> _runEpgScreenshotVerification(PlayerController &controller, std::optional<QString> directory,
                                                SafeLogger &logger) override {
        calls.push_back({.entry = HarnessEntry::epgScreenshotVerification,
                         .controller = &controller,
                         .logger = &logger,
                         .temporaryDirectory = directory,
                         .hasTemporaryDirectoryArgument = true});
        co_return;
    }
    QCoro::Task<> _runSettingsTypographyScreenshotVerification(PlayerController &controller,
                                                               std::optional<QString> directory,
                                                               SafeLogger &logger) override {
        calls.push_back({.entry = HarnessEntry::settingsTypographyScreenshotVerification,
                         .controller = &controller,
                         .logger = &logger,
                         .temporaryDirectory = directory,
                         .hasTemporaryDirectoryArgument = true});
        co_return;
    }
    QCoro::Task<> _runPipResizeRuntimeVerification(PlayerController &controller, std::optional<QString> directory,
                                                   SafeLogger &logger) override {
        calls.push_back({.entry = HarnessEntry::pipResizeRuntimeVerification,
                         .controller = &controller,
                         .logger = &logger,
                         .temporaryDirectory = directory,
                         .hasTemporaryDirectoryArgument = true});
        co_return;
    }
    QCoro::Task<> _runCompanionQrRuntimeVerification(PlayerController &controller, SafeLogger &logger) override {
        calls.push_back(
            {.entry = HarnessEntry::companionQrRuntimeVerification, .controller = &controller, .logger = &logger});
        co_return;
    }
    QCoro::Task<> _runCloudPlaylistSyncRuntimeVerification(PlayerController &controller, SourceVaultStorage &vault,
                                                           SafeLogger &logger) override {
        calls.push_back({.entry = HarnessEntry::cloudPlaylistSyncRuntimeVerification,
                         .controller = &controller,
                         .logger = &logger,
                         .vault = &vault});
        co_return;
    }
    QCoro::Task<> _runCloudPlaylistRestartRuntimeVerification(PlayerController &controller, SourceVaultStorage &vault,
                                                              SafeLogger &logger) override {
        calls.push_back({.entry = HarnessEntry::cloudPlaylistRestartRuntimeVerification,
                         .controller = &controller,
                         .logger = &logger,
                         .vault = &vault});
        co_return;
    }
    QCoro::Task<> _runJudderDiagnosticProbe(PlayerController &controller, PlaybackEngine &engine,
                                            SafeLogger &logger) override {
        calls.push_back({.entry = HarnessEntry::judderDiagnosticProbe,
                         .controller = &controller,
                         .logger = &logger,
                         .engine = &engine});
        co_return;
    }
};

TEST(HarnessEntriesTest, EachEntryReceivesTheObjectsOfItsRow) {
    struct Case {
        HarnessEntry entry;
        bool vault;
        bool engine;
        bool temporaryDirectory;
    };
    const Case cases[] = {
        {HarnessEntry::automatedRuntimeVerification, false, false, false},
        {HarnessEntry::uiUpgradesScreenshotVerification, false, false, false},
        {HarnessEntry::homeScreenScreenshotVerification, true, false, true},
        {HarnessEntry::epgScreenshotVerification, false, false, true},
        {HarnessEntry::settingsTypographyScreenshotVerification, false, false, true},
        {HarnessEntry::pipResizeRuntimeVerification, false, false, true},
        {HarnessEntry::companionQrRuntimeVerification, false, false, false},
        {HarnessEntry::cloudPlaylistSyncRuntimeVerification, true, false, false},
        {HarnessEntry::cloudPlaylistRestartRuntimeVerification, true, false, false},
        {HarnessEntry::judderDiagnosticProbe, false, true, false},
    };
    ControllerRig rig;
    PlayerController &controller = rig.build();
    RecordingHarnessEntries entries(HarnessServices{
        controller, rig.logger, rig.vault->storage(), rig.engine, QStringLiteral("/tmp/nimbral_verify_abc"), {}});
    for (const Case &c : cases) {
        SCOPED_TRACE(harnessFlagText(c.entry).toStdString());
        entries.calls.clear();
        runTask(entries.run(c.entry));
        ASSERT_EQ(entries.calls.size(), 1u);
        const RecordingHarnessEntries::Call &call = entries.calls.front();
        EXPECT_EQ(call.entry, c.entry);
        EXPECT_EQ(call.controller, &controller);
        EXPECT_EQ(call.logger, &rig.logger);
        EXPECT_EQ(call.vault, c.vault ? &rig.vault->storage() : nullptr);
        EXPECT_EQ(call.engine, c.engine ? &rig.engine : nullptr);
        EXPECT_EQ(call.hasTemporaryDirectoryArgument, c.temporaryDirectory);
        if (c.temporaryDirectory) {
            EXPECT_EQ(call.temporaryDirectory, QStringLiteral("/tmp/nimbral_verify_abc"));
        }
    }
}

} // namespace
} // namespace nimbral
