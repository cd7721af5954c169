#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The manage dialog with two saved sources, the active one an Xtream account with its provider account
// block and a background refresh running; the guide channel mapping dialog of a mapped channel.
QVariantMap sourceDialogsPage(const AppLocalizations &l10n, QObject &pageOwner);

// Drops the page's controller and view models; the gallery calls it once the window is gone.
void releaseSourceDialogsFixture();

} // namespace nimbral
