/*
 * Declares the toolbar's data on both sides of one calculation: GuideToolbarInputs goes in,
 * GuideToolbarState comes out of computeGuideToolbarState. The state is a plain value that QML
 * reads through its properties. It is replaced as a whole rather than edited, and its equality
 * operator tells the view model whether anything on screen would differ.
 */
#pragma once

#include "core/time/instant.h"
#include "l10n/app_localizations.h"
#include "presentation/widgets/guide/guide_build_values.h"
#include "presentation/widgets/guide/schedule_date_label.h"

#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>
#include <optional>

namespace nimbral {

// What the guide's toolbar, banners and empty state show.
struct GuideToolbarState {
    // Q_GADGET gives a value type properties without making it a QObject, so it has no signals of
    // its own: the properties are CONSTANT, and a change reaches QML through the owner's
    // stateChanged. The macro leaves the access private, hence the public label before the
    // members.
    Q_GADGET
    QML_VALUE_TYPE(guideToolbarState)
    Q_PROPERTY(bool compact MEMBER compact CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString timeZone MEMBER timeZone CONSTANT)
    Q_PROPERTY(QString channelsInView MEMBER channelsInView CONSTANT)
    Q_PROPERTY(QString searchHint MEMBER searchHint CONSTANT)
    Q_PROPERTY(QString clearSearchToolTip MEMBER clearSearchToolTip CONSTANT)
    Q_PROPERTY(double searchWidth MEMBER searchWidth CONSTANT)
    Q_PROPERTY(bool previousEnabled MEMBER previousEnabled CONSTANT)
    Q_PROPERTY(QString previousToolTip MEMBER previousToolTip CONSTANT)
    Q_PROPERTY(bool nextEnabled MEMBER nextEnabled CONSTANT)
    Q_PROPERTY(QString nextToolTip MEMBER nextToolTip CONSTANT)
    Q_PROPERTY(QString dateToolTip MEMBER dateToolTip CONSTANT)
    Q_PROPERTY(QString dateLabel MEMBER dateLabel CONSTANT)
    Q_PROPERTY(QVariantList dates MEMBER dates CONSTANT)
    Q_PROPERTY(QString nowLabel MEMBER nowLabel CONSTANT)
    Q_PROPERTY(bool showMapButton MEMBER showMapButton CONSTANT)
    Q_PROPERTY(bool mapped MEMBER mapped CONSTANT)
    Q_PROPERTY(QString mapLabel MEMBER mapLabel CONSTANT)
    Q_PROPERTY(bool xmltvActive MEMBER xmltvActive CONSTANT)
    Q_PROPERTY(QString xmltvLabel MEMBER xmltvLabel CONSTANT)
    Q_PROPERTY(bool showDiagnosticsToggle MEMBER showDiagnosticsToggle CONSTANT)
    Q_PROPERTY(bool diagnosticsExpanded MEMBER diagnosticsExpanded CONSTANT)
    Q_PROPERTY(QString diagnosticsLabel MEMBER diagnosticsLabel CONSTANT)
    Q_PROPERTY(bool refreshing MEMBER refreshing CONSTANT)
    Q_PROPERTY(QString refreshToolTip MEMBER refreshToolTip CONSTANT)
    Q_PROPERTY(QString errorText MEMBER errorText CONSTANT)
    Q_PROPERTY(QString staleText MEMBER staleText CONSTANT)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel CONSTANT)
    Q_PROPERTY(QString emptyTitle MEMBER emptyTitle CONSTANT)
    Q_PROPERTY(QString emptySubtitle MEMBER emptySubtitle CONSTANT)
    Q_PROPERTY(QString clearSearchLabel MEMBER clearSearchLabel CONSTANT)
    Q_PROPERTY(bool showClearSearch MEMBER showClearSearch CONSTANT)

public:
    bool compact = false;
    QString title;
    QString timeZone;
    QString channelsInView;
    QString searchHint;
    QString clearSearchToolTip;
    // In pixels; computeGuideToolbarState narrows it to 220 for a compact pane.
    double searchWidth = 280;
    bool previousEnabled = false;
    QString previousToolTip;
    bool nextEnabled = false;
    QString nextToolTip;
    QString dateToolTip;
    QString dateLabel;
    QVariantList dates; // {label, selected} per available date, in order
    QString nowLabel;
    // True while a guide channel exists; mapped and mapLabel matter only then.
    bool showMapButton = false;
    bool mapped = false;
    QString mapLabel;
    bool xmltvActive = false;
    QString xmltvLabel;
    bool showDiagnosticsToggle = false;
    bool diagnosticsExpanded = false;
    QString diagnosticsLabel;
    bool refreshing = false;
    QString refreshToolTip;
    QString errorText; // empty: no error banner
    QString staleText; // empty: no stale banner
    QString retryLabel;
    QString emptyTitle;
    QString emptySubtitle;
    QString clearSearchLabel;
    bool showClearSearch = false;

    // Compares every member, dates included, so a field added later takes part without further
    // work.
    bool operator==(const GuideToolbarState &) const = default;
};

// The controller's facts the toolbar shows besides the per-build values.
struct GuideToolbarInputs {
    // Carries the moment, dates, channels and schedule of the guide's last recompute, which keeps
    // the toolbar in step with the grid.
    GuideBuildValues values;
    bool canSelectPrevious = false;
    bool canSelectNext = false;
    // False as well when there is no guide channel.
    bool guideChannelMapped = false;
    bool xmltvActive = false;
    bool diagnosticsEnabled = false;
    bool diagnosticsExpanded = false;
    bool loadingEpg = false;
    // No value leaves errorText empty and so shows no banner.
    std::optional<QString> errorMessage;
    // Decides on the stale banner; the time in it comes from values.schedule.
    bool showingStale = false;
    QString searchQuery;
    // Already formatted by the caller and shown as it is.
    QString timeZoneLabel;
};

// Reads nothing but its arguments, so equal inputs, language and formatter give an equal state.
// The formatter writes both the current date label and the labels in dates.
GuideToolbarState computeGuideToolbarState(const GuideToolbarInputs &inputs, const AppLocalizations &l10n,
                                           const ScheduleDateFormatter &formatter = formatScheduleDateWithIcu);

} // namespace nimbral
