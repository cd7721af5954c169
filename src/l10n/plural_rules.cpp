#include "l10n/plural_rules.h"

namespace nimbral {

PluralForm countedPhrasePluralForm(qint64 count) {
    return count == 1 ? PluralForm::one : PluralForm::other;
}

PluralForm unitWordPluralForm(QStringView languageCode, qint64 count) {
    if (count == 1) return PluralForm::one;
    // French and Portuguese put the integers 0 and 1 in their one category; the other catalogue
    // languages only 1 (Arabic's zero, two, few and many categories all take the other form).
    const bool zeroIsOne = languageCode == u"fr" || languageCode == u"pt";
    return zeroIsOne && count == 0 ? PluralForm::one : PluralForm::other;
}

} // namespace nimbral
