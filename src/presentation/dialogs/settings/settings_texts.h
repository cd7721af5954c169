#pragma once

#include <QString>

namespace nimbral {

class AppLocalizations;

// The inline texts of the settings frame and its Sources and Playback pages, in the table's language.
enum class SettingsText {
    // The frame.
    dialogSubtitle,
    saveFailed,
    // Sources / Accounts.
    sourcesSubtitle,
    addXtreamAccount,
    importM3uPlaylist,
    openDirectStreamUrl,
    noSavedSources,
    noSavedSourcesHint,
    guideFeedTitle,
    guideFeedXtreamSubtitle,
    configureGuideFeed,
    encryptedNote,
    // Playback.
    playbackSubtitle,
    hardwareDecodingTitle,
    hardwareDecodingSubtitle,
    nextEpisodeSubtitle,
    recoveryTitle,
    recoverySubtitle,
    playerVolume,
    mutedUnmute,
    mute,
    // Given in English and Arabic only.
    pipTitle,
    pipSubtitle,
    pipReset,
    parentalTitle,
    parentalSubtitle,
    adultTitle,
    adultSubtitle,
    lockSessionNow,
    unlockSessionWithPin,
    changePin,
};

QString settingsText(const AppLocalizations &l10n, SettingsText text);
// "<count> custom category lock(s) active", English and Arabic.
QString customCategoryLocksText(const AppLocalizations &l10n, qsizetype count);

} // namespace nimbral
