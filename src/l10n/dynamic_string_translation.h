#pragma once

#include <QString>
#include <QStringView>

namespace nimbral {

// The fallback for a call-site text that has no variant in the current language: the progress texts
// "<N>m left", "<1m left" and "Watched <rest>", then the phrase table, each matched on the trimmed text;
// otherwise the text exactly as received. Numbers and the watched part are kept as written.
QString _translateDynamicString(const QString &text, QStringView languageCode);

} // namespace nimbral
