/*
 * Two plain values carry card drawing data to QML: PosterCardLook for what the cards of a grid
 * share, PosterCardMarks for what differs per card. PosterCardLook::of() fills the sizes from the
 * poster size, the poster area and the label width. Both types expose their members as constant
 * properties without change signals, so an update reaches QML by replacing the whole value. The
 * equality operators let a holder tell whether a new value differs at all.
 */
#pragma once

#include "domain/models/catalog_poster_size.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

// What every card of a grid draws alike: sizes of the poster size, the overlay buttons for the poster
// area the grid gives, and the buttons' texts.
struct PosterCardLook {
    // Q_GADGET leaves private access behind it, so the public: further down is needed even in a
    // struct. A new field needs a Q_PROPERTY line as well as a member, or QML cannot see it.
    Q_GADGET
    QML_VALUE_TYPE(posterCardLook)
    Q_PROPERTY(double titleFontSize MEMBER titleFontSize CONSTANT)
    Q_PROPERTY(double titleLineHeight MEMBER titleLineHeight CONSTANT)
    Q_PROPERTY(double metaFontSize MEMBER metaFontSize CONSTANT)
    Q_PROPERTY(double ratingFontSize MEMBER ratingFontSize CONSTANT)
    Q_PROPERTY(double favoriteIconSize MEMBER favoriteIconSize CONSTANT)
    Q_PROPERTY(double cornerRadius MEMBER cornerRadius CONSTANT)
    Q_PROPERTY(double badgeHorizontal MEMBER badgeHorizontal CONSTANT)
    Q_PROPERTY(double badgeVertical MEMBER badgeVertical CONSTANT)
    Q_PROPERTY(double insetHorizontal MEMBER insetHorizontal CONSTANT)
    Q_PROPERTY(double insetVertical MEMBER insetVertical CONSTANT)
    Q_PROPERTY(double playIcon MEMBER playIcon CONSTANT)
    Q_PROPERTY(double playPadding MEMBER playPadding CONSTANT)
    Q_PROPERTY(double detailsIcon MEMBER detailsIcon CONSTANT)
    Q_PROPERTY(double detailsPadding MEMBER detailsPadding CONSTANT)
    Q_PROPERTY(double overlayGap MEMBER overlayGap CONSTANT)
    Q_PROPERTY(bool seriesPill MEMBER seriesPill CONSTANT)
    Q_PROPERTY(double seriesIcon MEMBER seriesIcon CONSTANT)
    Q_PROPERTY(double seriesPadding MEMBER seriesPadding CONSTANT)
    Q_PROPERTY(double pillLabelSize MEMBER pillLabelSize CONSTANT)
    Q_PROPERTY(int pillLabelWeight MEMBER pillLabelWeight CONSTANT)
    Q_PROPERTY(int titleToolTipDelay MEMBER titleToolTipDelay CONSTANT)
    Q_PROPERTY(int actionToolTipDelay MEMBER actionToolTipDelay CONSTANT)
    Q_PROPERTY(int transitionMs MEMBER transitionMs CONSTANT)
    Q_PROPERTY(QString playLabel MEMBER playLabel CONSTANT)
    Q_PROPERTY(QString detailsLabel MEMBER detailsLabel CONSTANT)
    Q_PROPERTY(QString episodesLabel MEMBER episodesLabel CONSTANT)
    Q_PROPERTY(QString yearSeparator MEMBER yearSeparator CONSTANT)

public:
    double titleFontSize = 13.5;
    double titleLineHeight = 16.2; // 1.2 of the title's size, unscaled
    double metaFontSize = 12;
    double ratingFontSize = 11.5;
    double favoriteIconSize = 16;
    double cornerRadius = 10;
    // From here to seriesPadding the defaults equal what PosterCardRules gives for a medium card
    // with a roomy movie overlay and the wide round series button, so a change there needs the
    // same change here.
    double badgeHorizontal = 6;
    double badgeVertical = 2.5;
    double insetHorizontal = 10;
    double insetVertical = 7;
    double playIcon = 24;
    double playPadding = 10;
    double detailsIcon = 19;
    double detailsPadding = 9;
    double overlayGap = 10;
    bool seriesPill = false;
    double seriesIcon = 24;
    double seriesPadding = 10;
    double pillLabelSize = 12;
    int pillLabelWeight = 600;
    int titleToolTipDelay = 350;
    int actionToolTipDelay = 250;
    int transitionMs = 140;
    // of() leaves these three labels empty, so they have to be filled in separately.
    QString playLabel;
    QString detailsLabel;
    QString episodesLabel;
    QString yearSeparator = QStringLiteral(" • ");

    // Compares texts and delays too, and doubles exactly, so even a tiny change in one size makes
    // two looks unequal.
    bool operator==(const PosterCardLook &) const = default;

    // `posterWidth` and `posterHeight` are the poster area the overlay covers; `labelWidth` the pill label's
    // effective width.
    static PosterCardLook of(CatalogPosterSize size, double posterWidth, double posterHeight, double labelWidth);
};

// One card's state as drawn.
struct PosterCardMarks {
    Q_GADGET
    QML_VALUE_TYPE(posterCardMarks)
    Q_PROPERTY(bool starShown MEMBER starShown CONSTANT)
    Q_PROPERTY(bool starFilled MEMBER starFilled CONSTANT)
    Q_PROPERTY(bool episodeBadgeShown MEMBER episodeBadgeShown CONSTANT)
    Q_PROPERTY(bool overlayShown MEMBER overlayShown CONSTANT)
    Q_PROPERTY(bool outlined MEMBER outlined CONSTANT)

public:
    bool starShown = false;
    // PosterCardRules::star() fills the star for a favourite and then shows it as well, so filled
    // without shown does not come from there.
    bool starFilled = false;
    bool episodeBadgeShown = false;
    bool overlayShown = false;
    bool outlined = false;

    bool operator==(const PosterCardMarks &) const = default;
};

} // namespace nimbral
