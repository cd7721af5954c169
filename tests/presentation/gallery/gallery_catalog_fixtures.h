#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// A movies pane at medium posters (a favourite, a playing movie, progress, ratings, placeholders, a lit
// card) beside a series pane at extra large posters (a favourite, episode badges, progress, a lit card).
QVariantMap catalogGridPage(const AppLocalizations &l10n, QObject &pageOwner);

// The movies pane's five empty states, and the section error banner over a grid.
QVariantMap catalogStatesPage(const AppLocalizations &l10n, QObject &pageOwner);

// Drops the controllers and view models of the page; the gallery calls it once the window is gone.
void releaseCatalogFixtures();

} // namespace nimbral
