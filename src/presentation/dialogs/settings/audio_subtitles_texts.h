#pragma once

#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The Audio & Subtitles page's texts in the table's language: catalogue titles, inline texts in nine
// languages, and the size card's fixed English texts.
QVariantMap audioSubtitlesTexts(const AppLocalizations &l10n);

} // namespace nimbral
