/*
 * Maps a verification entry to its log tag and its opening and closing lines. A helper frames the
 * title in the common wording, and one entry with its own wording bypasses it.
 */
#include "harness/harness_category.h"

namespace nimbral {

namespace {

// A null completedTitle reuses the start title. The texts must end in a zero character, because
// fromUtf16 is called without a length. For instance the title "Post-Delete Restart Verification"
// gives "=== Starting Post-Delete Restart Verification ===" and "=== Completed Post-Delete Restart
// Verification ===".
HarnessCategory category(const char16_t *tag, const char16_t *title, const char16_t *completedTitle = nullptr) {
    const QString started = QString::fromUtf16(title);
    const QString completed = completedTitle ? QString::fromUtf16(completedTitle) : started;
    return {QString::fromUtf16(tag), QStringLiteral("=== Starting ") + started + QStringLiteral(" ==="),
            QStringLiteral("=== Completed ") + completed + QStringLiteral(" ===")};
}

} // namespace

HarnessCategory harnessCategory(HarnessEntry entry) {
    switch (entry) {
    case HarnessEntry::automatedRuntimeVerification:
        return category(u"RuntimeVerifier", u"Automated Windows Desktop Runtime Verification");
    case HarnessEntry::uiUpgradesScreenshotVerification:
        return category(u"UiUpgradeVerifier", u"UI Upgrades & Fullscreen Auto-Hide Screenshot Verification");
    case HarnessEntry::homeScreenScreenshotVerification:
        return category(u"HomeScreenVerifier", u"Home Screen & Welcome Screen Screenshot Verification");
    case HarnessEntry::epgScreenshotVerification:
        return category(u"EpgVerifier", u"Live TV EPG / TV Guide Runtime & Screenshot Verification");
    case HarnessEntry::settingsTypographyScreenshotVerification:
        return category(u"SettingsVerifier", u"Settings Typography & Scaling Screenshot Verification");
    case HarnessEntry::pipResizeRuntimeVerification:
        // The closing line uses a shorter title here, without the list in brackets.
        return category(u"PipResizeVerifier", u"Desktop PiP Smooth Resize Verification (Live, Movie, Series)",
                        u"Desktop PiP Smooth Resize Verification");
    case HarnessEntry::companionQrRuntimeVerification:
        return category(u"CompanionQrVerifier", u"Live Companion Account & Device QR UI Verification");
    case HarnessEntry::cloudPlaylistSyncRuntimeVerification:
        return category(u"CloudPlaylistSyncVerifier",
                        u"Live Account & Device -> Reload Cloud Playlists UI Verification");
    case HarnessEntry::cloudPlaylistRestartRuntimeVerification:
        return category(u"CloudPlaylistRestartVerifier", u"Post-Delete Restart Verification");
    case HarnessEntry::judderDiagnosticProbe:
        // Filled in directly because the helper would write "Starting" and "Completed" in mixed
        // case and could not put these capitals in their place.
        return {QStringLiteral("JudderDiag"),
                QStringLiteral("=== STARTING EMPIRICAL PLAYBACK JUDDER DIAGNOSTIC PROBE ==="),
                QStringLiteral("=== COMPLETED EMPIRICAL PLAYBACK JUDDER DIAGNOSTIC PROBE ===")};
    }
    // The switch has no default, so a value outside the listed entries lands here and gives three
    // empty texts.
    return {};
}

} // namespace nimbral
