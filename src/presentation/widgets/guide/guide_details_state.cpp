/*
 * Turns one snapshot of guide values into the texts and flags the details panel draws. The state
 * is filled from the top down with two early exits: without a guide channel it keeps its defaults,
 * so the panel stays hidden, and without a programme only the channel part and the "no programme"
 * texts are set. Badges and times are judged against the snapshot's moment, not a fresh clock
 * reading, so the panel agrees with the grid built from the same values.
 */
#include "presentation/widgets/guide/guide_details_state.h"

#include "core/text/bidi_isolate.h"
#include "core/text/display_bound.h"
#include "domain/models/epg_timestamp_parser.h"
#include "l10n/nimbral_localized_domain_formatting.h"

namespace nimbral {

GuideDetailsState computeGuideDetailsState(const GuideBuildValues &v, bool loadingEpg, const AppLocalizations &l10n) {
    GuideDetailsState s;
    if (!v.guideChannel) return s;
    const Channel &channel = *v.guideChannel;
    // Compared by id, so two Channel objects for the same channel still count as one.
    const bool guidePlays = v.playingChannel && v.playingChannel->id() == channel.id();
    s.shown = true;
    s.compact = v.compact;
    s.maxHeight = v.compact ? 112 : 148;
    s.channelBadge = l10n.tvGuideSelectedChannelBadge();
    // At most one of the two texts is set; both stay empty while no live channel is loaded.
    if (guidePlays)
        s.playingBadge = l10n.tvGuidePlayingNowBadge();
    else if (v.playingChannel)
        s.otherPlaying =
            l10n.tvGuideOtherPlayingIndicator(text::boundForDisplay(v.playingChannel->name(), text::kShownNameLimit));
    s.channelName = text::boundForDisplay(channel.name(), text::kShownNameLimit);
    // The group is isolated so that a right-to-left name cannot reorder the bullet and the text
    // after it. A null schedule reads as loading here, whatever loadingEpg says.
    s.channelLine =
        text::isolateBidi(channel.group()) + QStringLiteral("  •  ") +
        (v.schedule ? localizeEpgMatchMethod(l10n, v.schedule->matchMethod()) : l10n.tvGuideLoadingScheduleShort());
    s.watchReturnsToLive = guidePlays;
    s.watchLabel = guidePlays ? l10n.tvGuideReturnToLiveTv() : l10n.tvGuideWatchChannel();
    s.programHeader = l10n.tvGuideProgramDetailsHeader();

    const std::optional<EpgProgram> program = v.shownProgram ? v.shownProgram : v.airingProgram;
    if (!program) {
        s.noProgramText = loadingEpg ? l10n.tvGuideLoadingSchedule() : l10n.tvGuideNoProgramForChannel(s.channelName);
        s.noProgramHint = l10n.tvGuideNoProgramHint();
        return s;
    }
    const EpgProgram &p = *program;
    s.hasProgram = true;
    // Tested before hasEndedAt, so a programme whose id matches the airing one is badged as airing
    // even if its end has just passed.
    const bool airing = (v.airingProgram && v.airingProgram->id() == p.id()) || p.isAiringAt(v.now);
    if (airing) {
        s.programBadge = l10n.tvGuideCurrentlyAiringBadge();
        s.programBadgeKind = GuideDetailsState::Airing;
    } else if (p.hasEndedAt(v.now)) {
        s.programBadge = l10n.tvGuidePastProgramBadge();
        s.programBadgeKind = GuideDetailsState::Past;
    } else {
        s.programBadge = l10n.tvGuideSelectedProgramBadge();
        s.programBadgeKind = GuideDetailsState::Selected;
    }
    s.programTime = EpgTimestampParser::formatLocalDateTimeRange(p.startUtc(), p.endUtc());
    s.category = text::boundForDisplay(p.category().value_or(QString()).trimmed(), text::kShownNameLimit);
    if (v.airingProgram && v.airingProgram->id() != p.id()) s.showAiringNow = l10n.tvGuideShowAiringNow();
    s.programTitle = text::boundForDisplay(p.title(), text::kShownNameLimit);
    const QString description =
        text::boundForDisplay(p.description().value_or(QString()).trimmed(), text::kShownParagraphLimit);
    // Trimming came first, so a description of blanks counts as missing. The flag must be set
    // before the placeholder takes the text's place.
    s.descriptionMissing = description.isEmpty();
    s.description = s.descriptionMissing ? l10n.tvGuideNoDescription() : description;
    return s;
}

} // namespace nimbral
