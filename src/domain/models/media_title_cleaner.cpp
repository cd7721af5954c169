#include "domain/models/media_title_cleaner.h"

#include "core/regex/regex.h"
#include "core/text/text.h"

namespace nimbral {

QString MediaTitleCleaner::cleanDisplayTitle(QStringView title) {
    QString t = text::trim(title);
    if (t.isEmpty()) return title.toString();

    NIMBRAL_FIXED_REGEX(leadingTag,
                        "^(?:\\[[A-Z0-9_\\-\\s]{1,8}\\]|\\|[A-Z0-9_\\-\\s]{1,8}\\||[A-Z0-9]{2,4}\\s*\\||"
                        "[A-Z]{2,3}\\s+\\-\\s+)\\s*",
                        Regex::Flag::None);
    for (int pass = 0; pass < 2; ++pass) {
        const RegexMatch tag = leadingTag.match(t);
        if (!tag.matched) break;
        QString rest = text::trim(QStringView(t).mid(tag.end));
        // A title that is nothing but a tag keeps the tag.
        if (rest.isEmpty()) break;
        t = std::move(rest);
    }

    NIMBRAL_FIXED_REGEX(trailingYear,
                        "\\s*(?:[-\u2013\u2014]\\s*(?:19\\d{2}|20\\d{2})|\\((?:19\\d{2}|20\\d{2})\\)|"
                        "\\[(?:19\\d{2}|20\\d{2})\\])\\s*$",
                        Regex::Flag::None);
    const RegexMatch year = trailingYear.match(t);
    if (year.matched && year.start > 0) {
        QString cut = text::trim(QStringView(t).left(year.start));
        if (!cut.isEmpty()) t = std::move(cut);
    }
    return t;
}

} // namespace nimbral
