/*
 * Both tests trim their input and run a fixed regular expression: one finds an adult keyword
 * anywhere in the text, the other takes the whole text as a PIN.
 */
#include "domain/models/parental_control_policy.h"

#include "core/regex/regex.h"
#include "core/text/text.h"

namespace nimbral {

bool ParentalControlPolicy::isAdultText(QStringView text) {
    // A text edge or separator must stand on each side: "VOD |XXX|" matches, "Sussex" does not.
    NIMBRAL_FIXED_REGEX(adultKeyword,
                        "(?:^|[\\s\\(\\)\\[\\]\\-_,.|/:;+])"
                        "(18\\+|xxx|adult|adults|nsfw|erotic|erotica|porn|porno|sex|"
                        "\u0644\u0644\u0643\u0628\u0627\u0631|\u0643\u0628\u0627\u0631\\s*\u0641\u0642\u0637|"
                        "\\+18|\\+\u0661\u0668)"
                        "(?:$|[\\s\\(\\)\\[\\]\\-_,.|/:;+])",
                        Regex::Flag::CaseInsensitive);
    const QString trimmed = text::trim(text);
    if (trimmed.isEmpty()) return false;
    return adultKeyword.test(trimmed);
}

bool ParentalControlPolicy::isValidPinFormat(QStringView text) {
    NIMBRAL_FIXED_REGEX(pinFormat, "^\\d{4,8}$", Regex::Flag::None);
    return pinFormat.test(text::trim(text));
}

} // namespace nimbral
