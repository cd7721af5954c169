#pragma once

#include "domain/models/catalog_poster_size.h"

#include <QColor>
#include <QStringView>
#include <array>

namespace nimbral {

// One fixed card of the poster size preview; its texts are never translated.
struct PosterPreviewSample {
    QStringView monogram;
    QStringView title;
    QStringView year;
    QStringView category;
    QStringView rating;
    QRgb accent;
};

const std::array<PosterPreviewSample, 5> &posterPreviewSamples();

// How the preview draws a poster size: the first `cardCount` samples, their artwork height and gap, the
// English caption, and the text sizes derived from the size's grid metrics.
struct PosterPreview {
    int cardCount = 0;
    double artworkHeight = 0;
    double gap = 0;
    QStringView caption;
    double monogramFontSize = 0;
    double titleFontSize = 0;
    double metaFontSize = 0;
    double ratingFontSize = 0;
    double cornerRadius = 0;

    bool operator==(const PosterPreview &) const = default;
};

PosterPreview posterPreview(CatalogPosterSize size);

} // namespace nimbral
