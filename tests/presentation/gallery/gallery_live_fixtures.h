#pragma once

#include "domain/models/channel.h"

#include <QObject>
#include <QVariantMap>
#include <optional>

namespace nimbral {

class AppLocalizations;

// The channel list and category sidebar over controllers in the states worth looking at: a playing, a
// guide-selected and favourite channels, locked categories with and without the PIN, the empty search.
QVariantMap livePanesPage(const AppLocalizations &l10n, QObject &pageOwner);

// Channel logos, the three poster placeholder classes, loaded posters and the poster size selector.
QVariantMap artworkPage(const AppLocalizations &l10n, QObject &pageOwner);

// A live channel of the gallery's documents, with its number, name, group and logo address.
ChannelPtr liveChannel(int number, const QString &id, const QString &name, const QString &group,
                       std::optional<QString> logo = std::nullopt);

// Drops the controllers and view models of the pages; the gallery calls it once the window is gone.
void releaseLiveFixtures();

} // namespace nimbral
