#pragma once

#include <QString>
#include <QStringView>

namespace nimbral {

// Display titles of movies, series and episodes: provider tag prefixes ("[4K] ", "EN - ") and a trailing
// year are removed. Pure, never fails, safe on any thread.
//
// The rules are those of the patterns
//   tag:  ^(?:\[[A-Z0-9_\-\s]{1,8}\]|\|[A-Z0-9_\-\s]{1,8}\||[A-Z0-9]{2,4}\s*\||[A-Z]{2,3}\s+\-\s+)\s*
//   year: \s*(?:[-–—]\s*(?:19\d{2}|20\d{2})|\((?:19\d{2}|20\d{2})\)|\[(?:19\d{2}|20\d{2})\])\s*$
// applied by a direct scan, since every catalogue item runs them.
class MediaTitleCleaner {
public:
    // Returns the title unchanged when it is blank, and never cuts a title down to nothing.
    static QString cleanDisplayTitle(QStringView title);
    // The same text, as the part of `title` it always is.
    static QStringView cleanDisplayTitleView(QStringView title);
};

} // namespace nimbral
