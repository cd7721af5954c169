#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The video stage in six states side by side: the slate with and without a playlist, opening, a movie
// buffering in the dedicated player, a failed stream with its retry countdown running, and the test clip playing from a
// loopback server under the banner. What the stages hang on is a child of the page owner; "playing" is the stage that
// must show video before the page is grabbed.
QVariantMap videoStagePage(const AppLocalizations &l10n, QObject &pageOwner);

} // namespace nimbral
