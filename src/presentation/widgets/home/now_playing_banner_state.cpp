/*
 * Maps a channel and a playback snapshot to the values the banner displays. The status alone picks
 * the badge, the dot colour and the play/pause wording, while the live flag only decides whether
 * that button appears. Nothing is kept between calls, so equal inputs in the same language give
 * equal states that a caller can compare.
 */
#include "presentation/widgets/home/now_playing_banner_state.h"

#include "l10n/nimbral_localized_domain_formatting.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/controls/glyph_item.h"

namespace nimbral {

namespace {

QString badgeOf(PlaybackStatus status, const AppLocalizations &l10n) {
    if (status == PlaybackStatus::playing) return l10n.homeNowPlayingBadge();
    if (status == PlaybackStatus::paused) return l10n.homePausedBadge();
    return localizePlaybackStatus(l10n, status);
}

// A live stream on its way or running has nothing to pause from here.
bool liveStreamInMotion(const PlaybackSnapshot &snapshot) {
    // A live stream that is paused or in error falls to the default, so its button stays available
    // to resume or retry.
    switch (snapshot.status()) {
    case PlaybackStatus::playing:
    case PlaybackStatus::opening:
    case PlaybackStatus::buffering:
    case PlaybackStatus::retrying: return snapshot.isLiveStream();
    default: return false;
    }
}

} // namespace

NowPlayingBannerState nowPlayingBannerState(const ChannelPtr &channel, const PlaybackSnapshot &snapshot,
                                            const AppLocalizations &l10n) {
    // The default state has shown and playPauseShown false, which hides the banner and its button
    // together.
    if (!channel) return {};
    NowPlayingBannerState state;
    const PlaybackStatus status = snapshot.status();
    state.shown = true;
    state.badge = badgeOf(status, l10n);
    state.dotColor = status == PlaybackStatus::playing ? Theme::success() : Theme::accent();
    state.name = channel->name();
    // Trimming only tests for blankness; a group with visible text keeps its surrounding spaces.
    state.group = channel->group().trimmed().isEmpty() ? QString() : channel->group();
    state.returnLabel = l10n.homeReturnToPlayer();
    state.playPauseShown = !liveStreamInMotion(snapshot);
    if (status == PlaybackStatus::error) {
        state.playPauseLabel = l10n.stageRetryNow();
        state.playPauseGlyph = static_cast<int>(GlyphItem::Glyph::Renew);
    } else if (status == PlaybackStatus::playing) {
        state.playPauseLabel = l10n.actionPause();
        state.playPauseGlyph = static_cast<int>(GlyphItem::Glyph::Pause);
    } else {
        state.playPauseLabel = l10n.actionResume();
        state.playPauseGlyph = static_cast<int>(GlyphItem::Glyph::Play);
    }
    state.stopLabel = l10n.actionStop();
    return state;
}

} // namespace nimbral
