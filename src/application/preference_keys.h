#pragma once

#include <QString>

// The keys of the key/value preferences, in one place for every concern that reads or writes them.
namespace nimbral::preference_keys {

// The same JSON as the vault's preferences file; written on every change, never read.
inline const QString playbackPreferences = QStringLiteral("nimbral.playback_preferences");
// A JSON object: source id to that source's activity.
inline const QString userActivityBySource = QStringLiteral("nimbral.user_activity_by_source");
// The active source's favourite channels; read at start-up only as the default session's older form.
inline const QString favoriteChannelIds = QStringLiteral("nimbral.favorite_channel_ids");
inline const QString volume = QStringLiteral("nimbral.volume");
// The host summary of the last Xtream server connected.
inline const QString xtreamServerUrl = QStringLiteral("nimbral.xtream.server_url");
inline const QString uiLanguageCode = QStringLiteral("nimbral.ui_language_code");

} // namespace nimbral::preference_keys
