/*
 * Turns the command line into the start-up configuration by checking it against one table of
 * harness flags, which also supplies the text of each flag. A run without such a flag keeps the
 * defaults and restores normally; any flag switches on diagnostic mode. It also words the first
 * log line.
 */
#include "presentation/screens/startup_flags.h"

#include "core/logging/safe_logger.h"
#include "presentation/screens/app_identity.h"

#include <algorithm>
#include <array>

namespace nimbral {
namespace {

// The row order decides which run wins when several flags are given, so moving a row changes
// behaviour.
constexpr std::array<HarnessFlag, 10> kHarnessFlags = {{
    {HarnessEntry::automatedRuntimeVerification, u"--verify-runtime", false},
    {HarnessEntry::uiUpgradesScreenshotVerification, u"--verify-ui-upgrades", false},
    {HarnessEntry::homeScreenScreenshotVerification, u"--verify-home-screen", true},
    {HarnessEntry::epgScreenshotVerification, u"--verify-epg", true},
    {HarnessEntry::settingsTypographyScreenshotVerification, u"--verify-settings-typography", true},
    {HarnessEntry::pipResizeRuntimeVerification, u"--verify-pip-resize", true},
    {HarnessEntry::companionQrRuntimeVerification, u"--verify-companion-qr", false},
    {HarnessEntry::cloudPlaylistSyncRuntimeVerification, u"--verify-cloud-playlist-sync", false},
    {HarnessEntry::cloudPlaylistRestartRuntimeVerification, u"--verify-cloud-playlist-restart", false},
    {HarnessEntry::judderDiagnosticProbe, u"--diagnose-judder", false},
}};

QString flagText(const HarnessFlag &flag) {
    // Without a length, fromUtf16 reads up to the terminating zero, so each text must be a
    // terminated literal.
    return QString::fromUtf16(flag.text);
}

} // namespace

std::span<const HarnessFlag> harnessFlags() {
    return kHarnessFlags;
}

QString harnessFlagText(HarnessEntry entry) {
    const auto found = std::find_if(kHarnessFlags.begin(), kHarnessFlags.end(),
                                    [entry](const HarnessFlag &flag) { return flag.entry == entry; });
    // The result is used without an end check, so every HarnessEntry needs a row in the table.
    return flagText(*found);
}

StartupConfig parseStartupFlags(const QStringList &arguments) {
    StartupConfig config;
    bool restartVerification = false;
    // The loop walks the table, not the arguments. Given "--verify-epg --verify-runtime", the
    // entry is automatedRuntimeVerification, yet temporaryVault is true because the other flag
    // asks for it.
    for (const HarnessFlag &flag : kHarnessFlags) {
        if (!arguments.contains(flagText(flag))) continue;
        config.diagnosticMode = true;
        config.temporaryVault = config.temporaryVault || flag.temporaryVault;
        // Noted even when an earlier row supplies the entry, so this flag keeps the restore on in
        // any combination.
        restartVerification =
            restartVerification || flag.entry == HarnessEntry::cloudPlaylistRestartRuntimeVerification;
        if (!config.harnessEntry) config.harnessEntry = flag.entry;
    }
    // The restart verification checks what a normal launch restores, so it keeps the restore on.
    config.restore = !config.diagnosticMode || restartVerification;
    if (config.diagnosticMode) config.logFilePath = SafeLogger::diagnosticLogFileName();
    config.debugEntries = config.diagnosticMode;
    return config;
}

QString startLogLine(const QStringList &arguments) {
    // Arguments are joined by single spaces without quoting, so one that contains a space looks
    // like two in the log.
    const QString given = arguments.isEmpty() ? QStringLiteral("none") : arguments.join(u' ');
    return QStringLiteral("Starting ") + app_identity::displayName() + u' ' + app_identity::versionText() +
           QStringLiteral(" (Windows x64) with args: ") + given;
}

} // namespace nimbral
