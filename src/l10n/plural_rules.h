#pragma once

#include <QStringView>
#include <QtGlobal>

// Every plural message has a one form and an other form, in every language.
namespace nimbral {

enum class PluralForm { one, other };

// A counted phrase spells the number 1 in its one form ("1 category"), so only the count 1 may use it.
PluralForm countedPhrasePluralForm(qint64 count);

// A unit word stands beside a count shown elsewhere: the one form for 1, and for every count that the
// language's plural rules put in their one category (0 in French and Portuguese).
PluralForm unitWordPluralForm(QStringView languageCode, qint64 count);

} // namespace nimbral
