#pragma once

#include "l10n/app_localizations_en.h"

namespace nimbral {

// Answers with the English texts under another language code, so that branches on the table's language
// can be tested before that language's table exists.
class StandInTable : public AppLocalizationsEn {
public:
    explicit StandInTable(const char *languageCode) : AppLocalizationsEn(QString::fromLatin1(languageCode)) {}
};

} // namespace nimbral
