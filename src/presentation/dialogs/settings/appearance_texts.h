#pragma once

#include "domain/models/catalog_poster_size.h"
#include "l10n/nimbral_localization_build_context.h"

#include <QString>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The Appearance page's fixed texts in the table's language: catalogue titles and inline texts in nine
// languages.
QVariantMap appearanceTexts(const AppLocalizations &l10n);

// The preview caption of a poster size, in the table's language.
QString posterPreviewCaption(const AppLocalizations &l10n, CatalogPosterSize size);

// The translations of "Theater Mode", which the About page's shortcut badges say too.
const TrVariants &theaterModeVariants();

// "Default", as the medium chip's suffix and the theme's pill say it.
QString appearanceDefaultText(const AppLocalizations &l10n);

} // namespace nimbral
