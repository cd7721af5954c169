/*
 * Turns the controller's facts and the guide's build values into the finished texts and flags of
 * the toolbar, its banners and the empty state. It keeps no state of its own: the moment, the
 * language and the date formatter all come in as arguments.
 */
#include "presentation/widgets/guide/guide_toolbar_state.h"

#include "domain/models/epg_timestamp_parser.h"
#include "l10n/nimbral_localization_build_context.h"

#include <QVariantMap>

namespace nimbral {

namespace {

// Takes the fields as they stand, without a time zone conversion, so an instant must already be in
// the zone whose date is wanted.
QDate calendarDate(const Instant &instant) {
    const DateTimeFields f = instant.fields();
    return QDate(f.year, f.month, f.day);
}

} // namespace

GuideToolbarState computeGuideToolbarState(const GuideToolbarInputs &in, const AppLocalizations &l10n,
                                           const ScheduleDateFormatter &formatter) {
    const GuideBuildValues &v = in.values;
    // Converted to local time first: shortly after local midnight the UTC date can still be
    // yesterday's.
    const QDate today = calendarDate(v.now.toLocal());
    const QDate selected = calendarDate(v.selectedDate);
    GuideToolbarState s;
    s.compact = v.compact;
    s.title = l10n.navTvGuide();
    s.timeZone = in.timeZoneLabel;
    // A null channel list counts as 0 channels.
    s.channelsInView = l10n.tvGuideChannelsInView(v.channels ? static_cast<qint64>(v.channels->size()) : 0);
    s.searchHint = l10n.tvGuideSearchHint();
    s.clearSearchToolTip = l10n.channelClearSearchTooltip();
    s.searchWidth = v.compact ? 220 : 280;
    s.previousEnabled = in.canSelectPrevious;
    s.previousToolTip =
        in.canSelectPrevious ? l10n.tvGuidePrevDayAvailableTooltip() : l10n.tvGuidePrevDayUnavailableTooltip();
    s.nextEnabled = in.canSelectNext;
    s.nextToolTip = in.canSelectNext ? l10n.tvGuideNextDayAvailableTooltip() : l10n.tvGuideNextDayUnavailableTooltip();
    const qint64 dateCount = v.availableDates ? static_cast<qint64>(v.availableDates->size()) : 0;
    s.dateToolTip = l10n.tvGuideSelectDateTooltip(dateCount);
    s.dateLabel = formatScheduleDateLabel(selected, today, l10n, formatter);
    // The labels keep the order of availableDates, because GuideToolbarViewModel::selectDate uses
    // the position in this list as an index into it.
    if (v.availableDates)
        for (const Instant &date : *v.availableDates) {
            const QDate day = calendarDate(date);
            s.dates.append(QVariantMap{{QStringLiteral("label"), formatScheduleDateLabel(day, today, l10n, formatter)},
                                       {QStringLiteral("selected"), day == selected}});
        }
    s.nowLabel = l10n.tvGuideNowButton();
    // Without a guide channel there is nothing to map, so the button is hidden.
    s.showMapButton = v.guideChannel != nullptr;
    s.mapped = in.guideChannelMapped;
    s.mapLabel = in.guideChannelMapped ? l10n.tvGuideMappedButton() : l10n.tvGuideMapChannelButton();
    s.xmltvActive = in.xmltvActive;
    s.xmltvLabel = in.xmltvActive ? l10n.tvGuideXmltvActiveButton() : l10n.tvGuideXmltvFeedButton();
    s.showDiagnosticsToggle = in.diagnosticsEnabled;
    s.diagnosticsExpanded = in.diagnosticsExpanded;
    s.diagnosticsLabel = l10n.tvGuideDiagnosticsButton();
    s.refreshing = in.loadingEpg;
    s.refreshToolTip = l10n.tvGuideRefreshTooltip();
    // Only the phrase table can translate a message the controller composed.
    if (in.errorMessage) s.errorText = tr(l10n, *in.errorMessage);
    // The banner names the local time the schedule was fetched, or a fixed word when there is no
    // schedule. When nothing stale is shown the text stays empty, which hides the banner.
    if (in.showingStale)
        s.staleText = l10n.tvGuideStaleBanner(
            v.schedule ? EpgTimestampParser::formatLocalTime(v.schedule->fetchedAtUtc()) : QStringLiteral("earlier"));
    s.retryLabel = l10n.actionRetry();
    s.emptyTitle = l10n.tvGuideEmptyFilterTitle();
    s.emptySubtitle = l10n.tvGuideEmptyFilterSubtitle();
    s.clearSearchLabel = l10n.tvGuideClearSearchButton();
    // The query is not trimmed, so one made of spaces still counts as a search to clear.
    s.showClearSearch = !in.searchQuery.isEmpty();
    return s;
}

} // namespace nimbral
