#pragma once

#include "domain/models/catalog_poster_size.h"
#include "l10n/app_localizations.h"

#include <QString>
#include <QVariantMap>
#include <vector>

namespace nimbral {

// "Small", "Medium", "Large" or "Extra Large" in the table's language.
QString localizePosterSizePreset(const AppLocalizations &l10n, CatalogPosterSize size);

// "Poster Size: " and the size's localized name: the tooltip of the selector's glyph and segments.
QString posterSizeToolTip(const AppLocalizations &l10n, CatalogPosterSize size);

// One segment of the poster size selector, in the order small, medium, large, extra large.
struct PosterSizeSegment {
    QString name;       // the size's name, the end of the segment's key
    QString shortLabel; // "S", "M", "L", "XL"
    QString toolTip;
};

std::vector<PosterSizeSegment> posterSizeSegments(const AppLocalizations &l10n);

// What the selector view reads: "currentName", "glyphToolTip" and "segments" (name, label, toolTip).
QVariantMap posterSizeSelectorValues(const AppLocalizations &l10n, CatalogPosterSize current);

} // namespace nimbral
