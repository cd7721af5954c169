/*
 * Plain value handed to QML as a whole: the compute function fills a fresh one, and the view model
 * replaces its old copy when the two differ. Optional parts are mostly signalled by an empty
 * string, so a text and its visibility cannot disagree.
 */
#pragma once

#include "l10n/app_localizations.h"
#include "presentation/widgets/guide/guide_build_values.h"

#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

// The details panel about the guide channel and its shown (else airing) programme.
struct GuideDetailsState {
    // The properties are CONSTANT because a state is not changed once published; QML sees new
    // values through the notify signal of the view model's state property.
    Q_GADGET
    QML_VALUE_TYPE(guideDetailsState)
    Q_PROPERTY(bool shown MEMBER shown CONSTANT)
    Q_PROPERTY(double maxHeight MEMBER maxHeight CONSTANT)
    Q_PROPERTY(bool compact MEMBER compact CONSTANT)
    Q_PROPERTY(QString channelBadge MEMBER channelBadge CONSTANT)
    Q_PROPERTY(QString playingBadge MEMBER playingBadge CONSTANT)
    Q_PROPERTY(QString otherPlaying MEMBER otherPlaying CONSTANT)
    Q_PROPERTY(QString channelName MEMBER channelName CONSTANT)
    Q_PROPERTY(QString channelLine MEMBER channelLine CONSTANT)
    Q_PROPERTY(QString watchLabel MEMBER watchLabel CONSTANT)
    Q_PROPERTY(bool watchReturnsToLive MEMBER watchReturnsToLive CONSTANT)
    Q_PROPERTY(bool hasProgram MEMBER hasProgram CONSTANT)
    Q_PROPERTY(QString programHeader MEMBER programHeader CONSTANT)
    Q_PROPERTY(QString noProgramText MEMBER noProgramText CONSTANT)
    Q_PROPERTY(QString noProgramHint MEMBER noProgramHint CONSTANT)
    Q_PROPERTY(QString programBadge MEMBER programBadge CONSTANT)
    Q_PROPERTY(int programBadgeKind MEMBER programBadgeKind CONSTANT)
    Q_PROPERTY(QString programTime MEMBER programTime CONSTANT)
    Q_PROPERTY(QString category MEMBER category CONSTANT)
    Q_PROPERTY(QString showAiringNow MEMBER showAiringNow CONSTANT)
    Q_PROPERTY(QString programTitle MEMBER programTitle CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(bool descriptionMissing MEMBER descriptionMissing CONSTANT)

public:
    // Tells the view which kind of badge to draw without comparing localized texts.
    enum BadgeKind { Airing, Past, Selected };
    Q_ENUM(BadgeKind)

    bool shown = false; // a guide channel exists
    // The height for roomy panes; compact ones get 112.
    double maxHeight = 148;
    bool compact = false;
    QString channelBadge;
    QString playingBadge; // the guide channel plays
    QString otherPlaying; // another live channel plays
    QString channelName;
    QString channelLine;
    QString watchLabel;
    bool watchReturnsToLive = false;
    bool hasProgram = false;
    QString programHeader;
    QString noProgramText;
    QString noProgramHint;
    QString programBadge;
    // Carries meaning only while hasProgram is true; otherwise it keeps this default and
    // programBadge is empty.
    int programBadgeKind = Selected;
    QString programTime;
    QString category;      // empty: no chip
    QString showAiringNow; // empty: no button
    QString programTitle;
    QString description;
    bool descriptionMissing = false;

    // Compares member by member, so a newly added field takes part by itself. The view model
    // depends on this to notice changes.
    bool operator==(const GuideDetailsState &) const = default;
};

// Returns a state with shown false when the values hold no guide channel; the remaining fields are
// then defaults.
GuideDetailsState computeGuideDetailsState(const GuideBuildValues &values, bool loadingEpg,
                                           const AppLocalizations &l10n);

} // namespace nimbral
