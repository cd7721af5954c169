/*
 * Supplies the fixed sample cards and computes how many of them a poster size shows and at what
 * dimensions. The layout half of a preview comes from a table here, while the text sizes and
 * corner radius are scaled down from the real grid's metrics, so a change to those metrics also
 * moves the preview.
 */
#include "presentation/dialogs/settings/appearance_page_state.h"

#include <algorithm>

namespace nimbral {

const std::array<PosterPreviewSample, 5> &posterPreviewSamples() {
    static const std::array<PosterPreviewSample, 5> samples{{
        {u"DN", u"Dune: Part Two \u2014 Collector's IMAX Edition", u"2024", u"Sci-Fi", u"8.8", 0xFF00D1FF},
        {u"SV", u"Severance: Season Two Premiere", u"2025", u"Drama", u"8.9", 0xFF38BDF8},
        {u"BR", u"Blade Runner 2049: Final Cut", u"2017", u"Sci-Fi", u"8.5", 0xFF2DD4BF},
        {u"OP", u"Oppenheimer (4K UHD Remaster)", u"2023", u"Biography", u"8.6", 0xFFF59E0B},
        {u"AN", u"Andor: A Star Wars Story", u"2024", u"Action", u"8.4", 0xFF818CF8},
    }};
    return samples;
}

PosterPreview posterPreview(CatalogPosterSize size) {
    struct Layout {
        int cardCount;
        double artworkHeight;
        double gap;
        QStringView caption;
    };
    // Rows are picked by the enum's numeric value, so they must stay in the order of
    // CatalogPosterSize. No cardCount may exceed the five samples, since previewValues reads them
    // with a checked at().
    static const std::array<Layout, 4> layouts{{
        {5, 72, 8, u"Compact grid \u2022 Maximum titles visible at once"},
        {4, 88, 10, u"Balanced default \u2022 Desktop & living room standard"},
        {3, 106, 13, u"Large cards \u2022 Easier title reading from a couch"},
        {2, 126, 16, u"Extra Large \u2022 Maximum legibility from across the room"},
    }};
    const Layout &layout = layouts.at(static_cast<std::size_t>(size));
    const CatalogPosterSizeEntry &metrics = posterSizeMetrics(size);
    PosterPreview preview;
    preview.cardCount = layout.cardCount;
    preview.artworkHeight = layout.artworkHeight;
    preview.gap = layout.gap;
    preview.caption = layout.caption;
    preview.monogramFontSize = metrics.titleFontSize + 2;
    // Each text is one step smaller than in the grid, within limits that keep it legible and
    // inside the card: a grid title of 14 becomes 13, while 18 would give 17 and is held at 15.5.
    preview.titleFontSize = std::clamp(metrics.titleFontSize - 1, 11.0, 15.5);
    preview.metaFontSize = std::clamp(metrics.metaFontSize - 1, 10.0, 13.0);
    preview.ratingFontSize = std::clamp(metrics.ratingFontSize - 1, 9.5, 13.0);
    preview.cornerRadius = metrics.cornerRadius * 0.85;
    return preview;
}

} // namespace nimbral
