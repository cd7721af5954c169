#pragma once

#include <QStringView>
#include <optional>

namespace nimbral {

// Finds an episode code in an entry name the way the case-insensitive pattern
//   ^(.*?)\b(?:S(\d{1,2})\s*E(\d{1,3})|Season\s*(\d{1,2})\s*Episode\s*(\d{1,3})|(\d{1,2})x(\d{2,3}))\b(.*)$
// does (with the project regex engine's case folding, so "ſ" counts as "s"), by a direct scan. Views
// point into the scanned name.
class M3uSeasonEpisodeMatcher {
public:
    struct Match {
        QStringView before;  // text before the code
        QStringView season;  // digits, may be empty for none
        QStringView episode; // digits
        QStringView after;   // text after the code
    };

    static std::optional<Match> match(QStringView name);

    // Without the run of "-", "–", "—", ":" or "|" that ends the text (white space after it goes too).
    static QStringView removeTrailingSeparators(QStringView text);
    // Without the leading white space and run of separators, when the text starts with such a run.
    static QStringView removeLeadingSeparators(QStringView text);
};

} // namespace nimbral
