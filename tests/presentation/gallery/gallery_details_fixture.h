#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The details top bar over a wide hero (backdrop, poster, saved progress, every button, a long synopsis)
// and a compact hero on the fallback glow with the loading synopsis.
QVariantMap detailsHeroesPage(const AppLocalizations &l10n, QObject &pageOwner);

// The cast section: a row of portraits that overflows (arrows), name-only pills, the information strip and
// the open media panel; beside it a failed-details synopsis with its retry button.
QVariantMap detailsCastPage(const AppLocalizations &l10n, QObject &pageOwner);

} // namespace nimbral
