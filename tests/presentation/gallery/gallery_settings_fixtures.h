#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The settings window on its Sources / Accounts page with an active and a session-only source, and on its
// Playback page with parental control active, two manual locks and a saved PiP position.
QVariantMap settingsSourcesPage(const AppLocalizations &l10n, QObject &pageOwner);
QVariantMap settingsPlaybackPage(const AppLocalizations &l10n, QObject &pageOwner);
// The settings window on its Audio & Subtitles page with a channel playing two audio tracks, on its
// Appearance page with large posters and theater mode on, and on its About page.
QVariantMap settingsAudioPage(const AppLocalizations &l10n, QObject &pageOwner);
QVariantMap settingsAppearancePage(const AppLocalizations &l10n, QObject &pageOwner);
QVariantMap settingsAboutPage(const AppLocalizations &l10n, QObject &pageOwner);
// The PIN dialog setting up a PIN whose confirmation differs.
QVariantMap parentalPinSetupPage(const AppLocalizations &l10n, QObject &pageOwner);

} // namespace nimbral
