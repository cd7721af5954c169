#pragma once

#include <QLocale>
#include <QString>

namespace nimbral {

// The locale's language code after the platform's replacement of deprecated codes ("iw" reads as "he");
// country, script and variant are left out. The C locale gives "C".
QString localeLanguageCode(const QLocale &locale);

// The locale as text: its BCP 47 tag ("de", "pt", "de-CH"), or "C" for the C locale, whose tag
// would otherwise read "en".
QString localeTextForm(const QLocale &locale);

} // namespace nimbral
