/*
 * Checks how HarnessEntries picks a verification run, hands it its objects and ends it. Subclasses
 * override the protected run methods, so most tests see only the frame around a run:
 * initialization, error logging, the completion line, clean-up and the exit code. That code goes
 * to a callback which records it in a list, so the test process lives on and a second exit would
 * show. The one test that plays the real runtime verification makes a chosen screenshot throw to
 * break it off midway.
 */
#include "harness/harness_entries.h"

#include "application/player_controller.h"
#include "harness/immediate_timer_source.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <stdexcept>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::runTask;

// Takes entries of every level, in the order the logger holds them.
QStringList lifecycleMessages(const SafeLogger &logger) {
    QStringList messages;
    for (const SafeLogEntry &entry : logger.entries())
        if (entry.tag() == "AppLifecycle") messages.append(entry.message());
    return messages;
}

// Both tag and level must match, which lets a test compare a run's error lines apart from its
// progress lines.
QStringList messagesOf(const SafeLogger &logger, const QString &tag, LogLevel level) {
    QStringList messages;
    for (const SafeLogEntry &entry : logger.entries())
        if (entry.tag() == tag && entry.level() == level) messages.append(entry.message());
    return messages;
}

// Entries whose screenshot run only ends, as a run that got through does.
class EndingEntries final : public HarnessEntries {
public:
    using HarnessEntries::HarnessEntries;
    int runs = 0;

protected:
    // The override has to call _endRun itself, because that is where the exit code 0 expected
    // below comes from.
    QCoro::Task<> _runUiUpgradesScreenshotVerification(PlayerController &, SafeLogger &) override {
        ++runs;
        _endRun(HarnessEntry::uiUpgradesScreenshotVerification, 0);
        co_return;
    }
};

TEST(HarnessEntriesTest, TheFirstEntryRunsOnceAfterASuccessfulInitialization) {
    struct Case {
        const char *name;
        std::optional<HarnessEntry> entry;
        int runs;
        QList<int> exits;
    };
    // Without a flag neither a run nor an exit may happen; with one, a single run and a single
    // exit code 0.
    const Case cases[] = {
        {"no flag", std::nullopt, 0, {}},
        {"a screenshot run ends the process", HarnessEntry::uiUpgradesScreenshotVerification, 1, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own rig, so no controller is initialized twice.
        ControllerRig rig;
        PlayerController &controller = rig.build();
        QList<int> exits;
        EndingEntries entries(HarnessServices{controller, rig.logger, rig.vault->storage(), rig.engine, std::nullopt,
                                              [&exits](int code) { exits.append(code); }});
        // The initialization is passed in as a task and not awaited here, so the entries decide
        // what follows its success or failure.
        runTask(entries.runAfterInitialization(controller.initialize(false), c.entry));
        EXPECT_EQ(entries.runs, c.runs);
        EXPECT_EQ(exits, c.exits);
    }
}

TEST(HarnessEntriesTest, AFailedInitializationRunsNothingAndEndsAFlaggedRunWithOne) {
    struct Case {
        const char *name;
        std::optional<HarnessEntry> entry;
        QString tag;
        QList<int> exits;
    };
    // The tag is the one under which the flagged run's error is expected. The first row leaves it
    // empty, as that case never looks at the log.
    const Case cases[] = {
        {"no flag: the failure reaches start-up", std::nullopt, {}, {}},
        {"the runtime verification", HarnessEntry::automatedRuntimeVerification, "RuntimeVerifier", {1}},
        {"a screenshot run", HarnessEntry::epgScreenshotVerification, "EpgVerifier", {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        // The failure must be scripted before initialize() is called, as it applies to the
        // engine's next "initialize".
        rig.engine.script.failNext("initialize", std::make_exception_ptr(std::runtime_error("no libmpv")));
        PlayerController &controller = rig.build();
        QList<int> exits;
        HarnessEntries entries(HarnessServices{controller, rig.logger, rig.vault->storage(), rig.engine, std::nullopt,
                                               [&exits](int code) { exits.append(code); }});
        // With no run to end, the exception travels on to the caller and no exit code is reported.
        if (!c.entry) {
            EXPECT_THROW(runTask(entries.runAfterInitialization(controller.initialize(false), c.entry)),
                         std::runtime_error);
            EXPECT_TRUE(exits.isEmpty());
            continue;
        }
        runTask(entries.runAfterInitialization(controller.initialize(false), c.entry));
        // The line is a fixed prefix followed by the exception's own text, and it appears exactly
        // once.
        EXPECT_EQ(messagesOf(rig.logger, c.tag, LogLevel::error), QStringList{"Verifier error: no libmpv"});
        // Nothing of the run itself happened.
        EXPECT_TRUE(messagesOf(rig.logger, c.tag, LogLevel::info).isEmpty());
        // Start-up's lifecycle lines must be absent too, not only those of the run.
        EXPECT_TRUE(lifecycleMessages(rig.logger).isEmpty());
        EXPECT_EQ(exits, c.exits);
    }
}

// The runtime verification whose screenshots are recorded and fail when asked to.
class ScreenshotRecordingEntries final : public HarnessEntries {
public:
    using HarnessEntries::HarnessEntries;
    QStringList screenshots;
    // Left empty, it matches no file name, so no screenshot fails.
    QString failingScreenshot;

protected:
    QCoro::Task<> _captureScreenshot(QString fileName, SafeLogger &) override {
        // Recorded before the throw, so a failing screenshot is the last name in the list.
        screenshots.append(fileName);
        if (fileName == failingScreenshot) throw std::runtime_error("the renderer is gone");
        co_return;
    }
    QCoro::Task<> _runEpgScreenshotVerification(PlayerController &, std::optional<QString>, SafeLogger &) override {
        throw std::runtime_error("the guide never loaded");
        // Never reached, but it makes this function a coroutine: the exception is then kept in the
        // task and thrown where the task is awaited, not at the call.
        co_return;
    }
    QCoro::Task<> _runUiUpgradesScreenshotVerification(PlayerController &, SafeLogger &) override {
        // A run that got through: the frame's end.
        _endRun(HarnessEntry::uiUpgradesScreenshotVerification, 0);
        co_return;
    }
};

// Covers the order of a broken run: the error line, then the completion line, then exit code 1,
// with the loopback provider closed as well.
TEST(HarnessEntriesTest, AThrowingStepEndsTheRunWithItsErrorTheCompletionLineAndOne) {
    ControllerRig rig;
    PlayerController &controller = rig.build();
    runTask(controller.initialize(false));
    // Waits pass at once, so only the real work of the run takes time.
    auto timers = std::make_shared<testing::ImmediateTimerSource>();
    QList<int> exits;
    ScreenshotRecordingEntries entries(HarnessServices{controller, rig.logger, rig.vault->storage(), rig.engine,
                                                       std::nullopt, [&exits](int code) { exits.append(code); },
                                                       HarnessSettings{}, timers});
    // This screenshot comes after the sign-in, so the run breaks off while its provider is in use.
    entries.failingScreenshot = "07_xtream_live_tv_loaded.png";
    runTask(entries.run(HarnessEntry::automatedRuntimeVerification), nimbral::testing::kPatientWait);

    // Nothing was photographed after the failing step.
    EXPECT_EQ(entries.screenshots.back(), "07_xtream_live_tv_loaded.png");
    EXPECT_EQ(messagesOf(rig.logger, "RuntimeVerifier", LogLevel::error),
              QStringList{"Verifier error: the renderer is gone"});
    // The completion line must come last among the progress lines even though the run failed, and
    // the line of a later step must be missing.
    const QStringList lines = messagesOf(rig.logger, "RuntimeVerifier", LogLevel::info);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back(), "=== Completed Automated Windows Desktop Runtime Verification ===");
    EXPECT_FALSE(
        lines.contains("Step 6: Testing invalid URL rejection and HTTP 404 unavailable stream bounded retry."));
    // One code only: a failed run must not report a second exit after its 1.
    EXPECT_EQ(exits, QList<int>{1});
    // The loopback provider it signed in to is closed again.
    ASSERT_EQ(rig.xtream->script.count("connectAndLoadLibrary"), 1);
    // The controller keeps its credentials after the run, and their address tells which port the
    // provider had.
    const std::optional<XtreamCredentials> account = rig.controller().activeXtreamCredentials();
    ASSERT_TRUE(account.has_value());
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, QUrl(account->serverUrl).port());
    // A refused connection is the expected result; the 2 s are the upper limit for waiting.
    EXPECT_FALSE(probe.waitForConnected(2000));
}

// The order matters because a real exit would end the process, and a line not yet written would be
// lost.
TEST(HarnessEntriesTest, ACleanRunExitsWithZeroOnlyOnceItsCompletionLineIsInTheFile) {
    QTemporaryDir folder;
    const QString logPath = folder.path() + "/nimbral_runtime.log";
    ControllerRig rig;
    PlayerController &controller = rig.build();
    // The entries get this logger in place of the rig's, since the check needs a real file.
    SafeLogger fileLogger(logPath, true);
    QList<int> exits;
    bool completionLineWritten = false;
    // The file is read inside the exit callback, at the very moment the process would end. Reading
    // it after run() would also accept a line written too late. If the file cannot be opened, the
    // && leaves the flag false.
    ScreenshotRecordingEntries entries(HarnessServices{
        controller, fileLogger, rig.vault->storage(), rig.engine, std::nullopt, [&](int code) {
            QFile log(logPath);
            completionLineWritten =
                log.open(QIODevice::ReadOnly) &&
                log.readAll().contains("=== Completed UI Upgrades & Fullscreen Auto-Hide Screenshot Verification ===");
            exits.append(code);
        }});
    runTask(entries.run(HarnessEntry::uiUpgradesScreenshotVerification));
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_TRUE(completionLineWritten);
}

// Records which entry ran with which of start-up's objects.
class RecordingHarnessEntries final : public HarnessEntries {
public:
    using HarnessEntries::HarnessEntries;

    // Pointers an override does not set stay null, so the test can tell an object that was not
    // handed over from a wrong one.
    struct Call {
        HarnessEntry entry{};
        const PlayerController *controller = nullptr;
        const SafeLogger *logger = nullptr;
        const SourceVaultStorage *vault = nullptr;
        const PlaybackEngine *engine = nullptr;
        std::optional<QString> temporaryDirectory = std::nullopt;
        // Tells an entry without a directory parameter from one that received an empty optional;
        // temporaryDirectory alone is std::nullopt in both cases.
        bool hasTemporaryDirectoryArgument = false;
    };
    std::vector<Call> calls;

protected:
    // This and the following overrides only note the addresses of their arguments. The co_return
    // makes each of them a coroutine that finishes at once, so nothing of the real run is played.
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
    // The one entry here that takes both the vault and the temporary directory.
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
    // No vault is recorded because the signature has none, so the table expects null for it.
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
    // Receives the vault but no directory, so hasTemporaryDirectoryArgument keeps its false.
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
    // The only entry that is given the playback engine.
    QCoro::Task<> _runJudderDiagnosticProbe(PlayerController &controller, PlaybackEngine &engine,
                                            SafeLogger &logger) override {
        calls.push_back({.entry = HarnessEntry::judderDiagnosticProbe,
                         .controller = &controller,
                         .logger = &logger,
                         .engine = &engine});
        co_return;
    }
};

// Runs every row through the public run() and compares the objects by address, so a copy or a
// different instance of the right type fails.
TEST(HarnessEntriesTest, EachEntryReceivesTheObjectsOfItsRow) {
    struct Case {
        HarnessEntry entry;
        bool vault;
        bool engine;
        bool temporaryDirectory;
    };
    // The flags say whether the entry receives the vault, the engine and the temporary directory.
    // The home screen row, for example, reads true, false, true: vault and directory, but no
    // engine.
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
    // One set of entries serves all rows, which works because the overrides change nothing but the
    // list of calls.
    RecordingHarnessEntries entries(HarnessServices{
        controller, rig.logger, rig.vault->storage(), rig.engine, QStringLiteral("/tmp/nimbral_verify_abc"), {}});
    for (const Case &c : cases) {
        SCOPED_TRACE(harnessFlagText(c.entry).toStdString());
        // Without this the calls of earlier rows would pile up and the count below would fail from
        // the second row on.
        entries.calls.clear();
        runTask(entries.run(c.entry));
        // Exactly one override may run per entry; the assertion also guards the front() that
        // follows.
        ASSERT_EQ(entries.calls.size(), 1u);
        const RecordingHarnessEntries::Call &call = entries.calls.front();
        EXPECT_EQ(call.entry, c.entry);
        EXPECT_EQ(call.controller, &controller);
        EXPECT_EQ(call.logger, &rig.logger);
        EXPECT_EQ(call.vault, c.vault ? &rig.vault->storage() : nullptr);
        EXPECT_EQ(call.engine, c.engine ? &rig.engine : nullptr);
        EXPECT_EQ(call.hasTemporaryDirectoryArgument, c.temporaryDirectory);
        // Only these rows are compared, since in the others the field keeps its default.
        if (c.temporaryDirectory) {
            EXPECT_EQ(call.temporaryDirectory, QStringLiteral("/tmp/nimbral_verify_abc"));
        }
    }
}

TEST(HarnessEntriesTest, AFailedRunDeletesItsTemporaryVaultFolder) {
    QTemporaryDir parent;
    const QString vaultRoot = parent.path() + "/nimbral_verify_x";
    // The nested folders make the vault non-empty, so removing it must work recursively.
    ASSERT_TRUE(QDir().mkpath(vaultRoot + "/sources/src_a"));
    ControllerRig rig;
    PlayerController &controller = rig.build();
    QList<int> exits;
    // The vault folder is passed as the temporary directory, which is what the end of the run has
    // to delete.
    ScreenshotRecordingEntries entries(HarnessServices{controller, rig.logger, rig.vault->storage(), rig.engine,
                                                       vaultRoot, [&exits](int code) { exits.append(code); }});
    runTask(entries.run(HarnessEntry::epgScreenshotVerification));
    EXPECT_FALSE(QDir(vaultRoot).exists());
    EXPECT_EQ(messagesOf(rig.logger, "EpgVerifier", LogLevel::error),
              QStringList{"Verifier error: the guide never loaded"});
    // The overridden run throws before it logs anything, so the completion line is the sole
    // progress line.
    EXPECT_EQ(messagesOf(rig.logger, "EpgVerifier", LogLevel::info),
              QStringList{"=== Completed Live TV EPG / TV Guide Runtime & Screenshot Verification ==="});
    EXPECT_EQ(exits, QList<int>{1});
}

} // namespace
} // namespace nimbral
