#pragma once

#include "l10n/app_localizations_en.h"

namespace nimbral {

// Answers with the English texts under another language code, so a test of a branch on the table's
// language (including codes outside the catalogue) shows the chosen key by its English text.
class StandInTable : public AppLocalizationsEn {
public:
    explicit StandInTable(const char *languageCode) : AppLocalizationsEn(QString::fromLatin1(languageCode)) {}
};

} // namespace nimbral
