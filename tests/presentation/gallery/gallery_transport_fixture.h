#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The transport bar live with its now/next strip, for a movie, and wrapped on a narrow stage; the full
// up-next prompt, the mini countdown card and the track selector. The view models are children of the page owner.
QVariantMap transportPage(const AppLocalizations &l10n, QObject &pageOwner);

} // namespace nimbral
