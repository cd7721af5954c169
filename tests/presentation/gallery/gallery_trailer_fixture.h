#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The trailer dialog while loading and in its three fallback panels (blocked, unavailable, missing runtime).
QVariantMap trailerDialogsPage(const AppLocalizations &l10n, QObject &pageOwner);

} // namespace nimbral
