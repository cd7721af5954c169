#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The home screen with its real top bar, banners and welcome workspace over a controller on fakes.
QVariantMap upperBandFreshPage(const AppLocalizations &l10n, QObject &owner);
QVariantMap upperBandRestoringPage(const AppLocalizations &l10n, QObject &owner);
QVariantMap upperBandImportingPage(const AppLocalizations &l10n, QObject &owner);
// A loaded saved source with the import error and partial sections banners, and the sources menu open.
QVariantMap upperBandBannersPage(const AppLocalizations &l10n, QObject &owner);
// A remembered library whose files cannot be read: on the welcome card, and in a banner over a playing channel.
QVariantMap upperBandUnreadablePage(const AppLocalizations &l10n, QObject &owner);
QVariantMap upperBandUnreadablePlayingPage(const AppLocalizations &l10n, QObject &owner);
// A loaded saved source on Live TV, nothing playing: the strip as wide as the window lets it be.
QVariantMap upperBandLoadedPage(const AppLocalizations &l10n, QObject &owner);
// The same source on Movies while a channel plays: the now-playing chip narrows the strip further.
QVariantMap upperBandPlayingPage(const AppLocalizations &l10n, QObject &owner);

} // namespace nimbral
