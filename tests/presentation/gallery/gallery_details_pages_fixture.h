#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The movie details page loading, failed, and with saved progress while the movie plays.
QVariantMap detailsMoviePagesPage(const AppLocalizations &l10n, QObject &pageOwner);

// The series details page loading, failed, and with saved progress on the episode that plays.
QVariantMap detailsSeriesPagesPage(const AppLocalizations &l10n, QObject &pageOwner);

// One season's episode rows, wide and compact: the playing episode with progress, progress of unknown
// duration, a still of its own, and plain rows.
QVariantMap detailsEpisodeRowsPage(const AppLocalizations &l10n, QObject &pageOwner);

// Drops the controllers behind the pages before the application goes.
void releaseDetailsPagesFixture();

} // namespace nimbral
