/*
 * Pure functions that turn a channel, its schedule and the row's flags into the texts, colours and
 * height a row is drawn with. They keep no state, so a caller can ask again at any time; the rows
 * model does so for each number, second line and look role a view reads.
 */
#include "presentation/widgets/live/channel_row_format.h"

#include "core/text/bidi_isolate.h"
#include "core/text/text.h"
#include "presentation/theme/theme.h"

#include <algorithm>

namespace nimbral {

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

QString formatChannelNumber(int64_t number) {
    return QString::number(number).rightJustified(4, u'0');
}

double channelRowExtent(double textScale) {
    const double scale = std::clamp(textScale, 1.0, 1.5);
    // The upper bound cuts in before the scale's own does: 72 × 1.5 would be 108, so rows stop
    // growing at 102, from a scale of about 1.42.
    return std::clamp(72.0 * scale, 72.0, 102.0);
}

ChannelSecondLine channelSecondLine(const AppLocalizations &l10n, const Channel &channel,
                                    const ChannelEpgSchedule *schedule, const Instant &nowUtc) {
    if (schedule) {
        if (const std::optional<EpgProgram> airing = schedule->nowPlayingAt(nowUtc)) {
            const QString sentence = l10n.channelNowPrefix(airing->title());
            const QString isolated = text::isolateBidi(airing->title());
            // Every language puts the title last; one that did not would show its sentence whole.
            if (!sentence.endsWith(isolated)) return {sentence, true, {}};
            // With the sentence "Now: News" and the title "News", cutting the title off the end
            // and trimming leaves the label "Now:". The cut uses the size of the isolated form,
            // because that is the form endsWith matched.
            return {airing->title(), true, text::trim(QStringView(sentence).chopped(isolated.size()))};
        }
    }
    return {channel.group(), false, {}};
}

ChannelRowLook channelRowLook(bool isPlaying, bool isGuideSelected) {
    const QColor guideGlyph = isGuideSelected ? Theme::accent() : Theme::muted();
    if (isPlaying) return {QColor(0xFF162C3D), withAlpha(Theme::accent(), 0.55), Theme::accent(), 600, guideGlyph};
    if (isGuideSelected)
        return {withAlpha(QColor(0xFF1B2332), 0.75), QColor(0xFF2E3C52), Theme::muted(), 400, guideGlyph};
    return {Qt::transparent, withAlpha(QColor(0xFF212B3B), 0.5), Theme::muted(), 400, guideGlyph};
}

ChannelListEmptyState channelListEmptyState(bool hasChannels, const QString &searchQuery) {
    if (hasChannels) return ChannelListEmptyState::none;
    return text::trim(searchQuery).isEmpty() ? ChannelListEmptyState::category : ChannelListEmptyState::search;
}

} // namespace nimbral
