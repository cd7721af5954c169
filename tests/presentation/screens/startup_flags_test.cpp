#include "presentation/screens/startup_flags.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(StartupFlagsTest, FlagsAnywhereDecideModeVaultRestoreAndTheFirstEntryInDispatchOrder) {
    struct Case {
        const char *name;
        QStringList arguments;
        bool diagnostic;
        bool temporaryVault;
        bool restore;
        std::optional<HarnessEntry> entry;
    };
    const Case cases[] = {
        {"no arguments", {}, false, false, true, std::nullopt},
        {"an unknown argument", {"--fullscreen"}, false, false, true, std::nullopt},
        {"a flag with a value glued on is no flag",
         {"--verify-epg=1", "--VERIFY-EPG", " --verify-epg"},
         false,
         false,
         true,
         std::nullopt},
        {"runtime and epg: the vault of epg, the entry of runtime",
         {"--verify-epg", "x", "--verify-runtime"},
         true,
         true,
         false,
         HarnessEntry::automatedRuntimeVerification},
        {"restart keeps the restore and the default vault",
         {"--verify-cloud-playlist-restart"},
         true,
         false,
         true,
         HarnessEntry::cloudPlaylistRestartRuntimeVerification},
        {"restart precedes the judder probe",
         {"--diagnose-judder", "--verify-cloud-playlist-restart"},
         true,
         false,
         true,
         HarnessEntry::cloudPlaylistRestartRuntimeVerification},
        {"restart with a temporary-vault flag",
         {"--verify-cloud-playlist-restart", "--verify-pip-resize"},
         true,
         true,
         true,
         HarnessEntry::pipResizeRuntimeVerification},
        {"judder alone", {"--diagnose-judder"}, true, false, false, HarnessEntry::judderDiagnosticProbe},
        {"sync",
         {"--verify-cloud-playlist-sync"},
         true,
         false,
         false,
         HarnessEntry::cloudPlaylistSyncRuntimeVerification},
        {"home screen", {"--verify-home-screen"}, true, true, false, HarnessEntry::homeScreenScreenshotVerification},
        {"typography",
         {"--verify-settings-typography"},
         true,
         true,
         false,
         HarnessEntry::settingsTypographyScreenshotVerification},
        {"companion", {"--verify-companion-qr"}, true, false, false, HarnessEntry::companionQrRuntimeVerification},
        {"ui upgrades before the home screen",
         {"--verify-home-screen", "--verify-ui-upgrades"},
         true,
         true,
         false,
         HarnessEntry::uiUpgradesScreenshotVerification},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StartupConfig config = parseStartupFlags(c.arguments);
        EXPECT_EQ(config.diagnosticMode, c.diagnostic);
        EXPECT_EQ(config.debugEntries, c.diagnostic);
        EXPECT_EQ(config.logFilePath, c.diagnostic ? std::optional<QString>("nimbral_runtime.log") : std::nullopt);
        EXPECT_EQ(config.temporaryVault, c.temporaryVault);
        EXPECT_EQ(config.restore, c.restore);
        EXPECT_EQ(config.harnessEntry, c.entry);
    }
}

TEST(StartupFlagsTest, EveryFlagSelectsItsOwnEntryAndOnlyTheFourScreenshotAndResizeRunsTakeATemporaryVault) {
    QStringList temporary;
    for (const HarnessFlag &flag : harnessFlags()) {
        const QString text = QString::fromUtf16(flag.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(parseStartupFlags({text}).harnessEntry, flag.entry);
        EXPECT_EQ(harnessFlagText(flag.entry), text);
        if (parseStartupFlags({text}).temporaryVault) temporary.append(text);
    }
    EXPECT_EQ(harnessFlags().size(), 10u);
    EXPECT_EQ(temporary, QStringList({"--verify-home-screen", "--verify-epg", "--verify-settings-typography",
                                      "--verify-pip-resize"}));
}

TEST(StartupFlagsTest, StartLineNamesTheVersionAndTheArgumentsAsGiven) {
    const QString prefix = QString::fromUtf8("Starting DarezaZuruvo v0.6.0-preview \xE2\x80\xA2 Build 20261028.8 "
                                             "(Windows x64) with args: ");
    struct Case {
        QStringList arguments;
        const char *tail;
    };
    const Case cases[] = {
        {{}, "none"},
        {{"--fullscreen"}, "--fullscreen"},
        {{"--verify-runtime", "", "two words"}, "--verify-runtime  two words"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tail);
        EXPECT_EQ(startLogLine(c.arguments), prefix + QString::fromUtf8(c.tail));
    }
}

} // namespace
} // namespace nimbral
