#pragma once

#include "l10n/app_localizations_delegate.h"

#include <QLocale>

namespace nimbral::testing {

// The English texts, looked up once and kept for the whole run.
inline const AppLocalizations &english() {
    static const auto table = lookupAppLocalizations(QLocale(QLocale::English));
    return *table;
}

} // namespace nimbral::testing
