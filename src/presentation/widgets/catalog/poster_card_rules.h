#pragma once

#include "domain/models/catalog_poster_size.h"
#include "domain/models/continue_watching_entry.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_item.h"
#include "presentation/widgets/catalog/text_measurer.h"

#include <QString>
#include <optional>

namespace nimbral::PosterCardRules {

// The star at the leading top corner.
struct Star {
    bool shown = false;
    bool filled = false; // a favourite: filled amber; else outlined
};
Star star(bool isFavorite, bool lit);

// What a card shows for its hover, focus and playing state.
struct Marks {
    Star star;
    bool episodeBadgeShown = false; // where the star would be, while it is hidden
    bool overlayShown = false;
    bool outlined = false; // the accent outline: lit, or a movie that plays
};
Marks marks(bool movie, bool isFavorite, bool lit, bool active, bool hasEpisodeBadge);

// "★ " + the one-decimal rating, or none.
std::optional<QString> ratingBadge(const std::optional<QString> &formattedRating);

// A playlist series with parsed episodes shows their count where the star would be, while the star is hidden.
std::optional<QString> episodeBadge(const SeriesItem &series, bool starShown);

// The resume bar's share: the entry's fraction, a token 0.35 when its duration is unknown.
double progressValue(const ContinueWatchingEntry &entry);

struct Spacing {
    double badgeHorizontal = 0;
    double badgeVertical = 0;
    double insetHorizontal = 0;
    double insetVertical = 0;
};
Spacing spacing(CatalogPosterSize size);

// The movie overlay's two buttons: shown when lit or playing; roomy from 136 px.
struct MovieOverlay {
    bool shown = false;
    bool roomy = false;
    double playIcon = 0;
    double playPadding = 0;
    double detailsIcon = 0;
    double detailsPadding = 0;
    double gap = 0;
};
MovieOverlay movieOverlay(bool lit, bool active, double overlayWidth);

// The series overlay's one button: a labelled pill when it fits, else a round icon button.
struct SeriesOverlay {
    bool shown = false;
    bool pill = false;
    double icon = 0;
    double padding = 0; // of the round button
};
SeriesOverlay seriesOverlay(bool lit, double overlayWidth, double overlayHeight, double labelWidth);

// The pill label's pixel size and weight.
inline constexpr double kPillLabelSize = 12;
inline constexpr int kPillLabelWeight = 600;

// The width the pill's label counts with: halved in a font whose narrow glyphs are as wide as an em and
// more, so such fonts do not crowd the pill out; rounded up.
double measureEffectiveLabelWidth(const TextMeasurer &measurer, const QString &label, double textScale,
                                  bool rightToLeft);

} // namespace nimbral::PosterCardRules
