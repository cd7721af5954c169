#pragma once

#include <QString>

namespace nimbral {

class AppLocalizations;

// The Advanced page's texts that follow the UI language; the page's other texts are English everywhere.
enum class AdvancedText {
    subtitle,
    externalPlayerTitle,
    startPlayingFirst,
    externalPlayerWarning,
    castPhotosTitle,
    experimental,
    castPhotosLead,
    castPhotosTail,
    castPhotosPrivacy,
};

QString advancedText(const AppLocalizations &l10n, AdvancedText text);

} // namespace nimbral
