#pragma once

#include <QString>
#include <QStringView>

namespace nimbral {

// Display titles of movies, series and episodes: provider tag prefixes ("[4K] ", "EN - ") and a trailing
// year are removed. Pure, never fails, safe on any thread.
class MediaTitleCleaner {
public:
    // Returns the title unchanged when it is blank, and never cuts a title down to nothing.
    static QString cleanDisplayTitle(QStringView title);
};

} // namespace nimbral
