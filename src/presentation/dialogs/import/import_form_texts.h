#pragma once

#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The labels the sign-in and import dialogs share: close and eye tooltips, the name field, the remember row's
// title, Cancel and Retry. Each dialog adds its own.
QVariantMap importFormTexts(const AppLocalizations &l10n);

} // namespace nimbral
