#pragma once

#include "presentation/theme/license_registry.h"

#include <QString>

namespace nimbral {

// The licences of the two UI fonts, read from "<assetRoot>assets/fonts/…/OFL.txt" when the list is asked
// for: "Inter" first, then "Noto Sans Arabic". A text that cannot be read is left out without a word.
LicenseRegistry::Source bundledFontLicenseSource(const QString &assetRoot);

// Adds the bundled font licences (from the program's resources) to the shared registry, once per process.
void registerBundledFontLicenses();

} // namespace nimbral
