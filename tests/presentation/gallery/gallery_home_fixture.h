#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The home dashboard just below and at the width where its cards go into one row, over an Xtream playlist
// with a refresh notice, a channel playing, three resume points and the provider's account.
QVariantMap homeDashboardPage(const AppLocalizations &l10n, QObject &pageOwner);

// Drops the page's controller and view models once the window is gone.
void releaseHomeFixture();

} // namespace nimbral
