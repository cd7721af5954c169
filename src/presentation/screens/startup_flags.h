#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace nimbral {

// The verification runs that a command-line flag hands the process to once the controller has started,
// in dispatch order: when several flags are given, the first of this list wins.
enum class HarnessEntry {
    automatedRuntimeVerification,
    uiUpgradesScreenshotVerification,
    homeScreenScreenshotVerification,
    epgScreenshotVerification,
    settingsTypographyScreenshotVerification,
    pipResizeRuntimeVerification,
    companionQrRuntimeVerification,
    cloudPlaylistSyncRuntimeVerification,
    cloudPlaylistRestartRuntimeVerification,
    judderDiagnosticProbe,
};

struct HarnessFlag {
    HarnessEntry entry;
    const char16_t *text;
    // The run works on a fresh vault in a temporary directory instead of the user's.
    bool temporaryVault;
};

// Every flag, in dispatch order.
std::span<const HarnessFlag> harnessFlags();
QString harnessFlagText(HarnessEntry entry);

struct StartupConfig {
    // Any flag given: the log file is written and debug entries are kept.
    bool diagnosticMode = false;
    bool temporaryVault = false;
    // Whether start-up restores the remembered source and starts the companion sync.
    bool restore = true;
    std::optional<QString> logFilePath;
    bool debugEntries = false;
    std::optional<HarnessEntry> harnessEntry;
};

// Reads the arguments after the program name. A flag counts only as a whole argument with its exact text,
// wherever it stands; any other argument changes nothing.
StartupConfig parseStartupFlags(const QStringList &arguments);

// The first line start-up logs: the product, its version and the arguments as given ("none" without any).
QString startLogLine(const QStringList &arguments);

} // namespace nimbral
