#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The sign-in form with its four field errors and busy with its phases; the import form after a failed
// Xtream sign-in (badge and standard-M3U offer); the direct stream form with its address error.
QVariantMap importDialogsPage(const AppLocalizations &l10n, QObject &pageOwner);

} // namespace nimbral
