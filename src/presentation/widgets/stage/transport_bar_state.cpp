/*
 * Turns the playback snapshot and the stage's inputs into the plain values a transport bar shows:
 * for each control whether it is shown and enabled, its tooltip, icon and colour.
 * computeTransportBar first derives a few facts (channel, live or on demand, seekable), then the
 * width classes, and fills the controls from those. The moving values come from
 * computeTransportBarPosition, which needs only the stage position, the current programme and the
 * local time. Nothing is kept between calls, so equal arguments give equal results.
 */
#include "presentation/widgets/stage/transport_bar_state.h"

#include "core/text/bidi_isolate.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/controls/glyph_item.h"

#include <algorithm>
#include <cmath>

namespace nimbral {
namespace {

using namespace Qt::StringLiterals;
using Glyph = GlyphItem::Glyph;

// Has no English entry, because pipButtonTooltip passes the English phrase to tr() beside this
// table. The initializers must stay in the order in which TrVariants declares its fields, or the
// code does not compile.
const TrVariants kPipTooltip{.fr = u"Image dans l’image (toujours au premier plan)"_s,
                             .es = u"Imagen en imagen (siempre visible)"_s,
                             .de = u"Bild-in-Bild (immer im Vordergrund)"_s,
                             .tr = u"Resim içinde Resim (Her Zaman Üstte)"_s,
                             .it = u"Picture in Picture (sempre in primo piano)"_s,
                             .nl = u"Beeld-in-beeld (altijd bovenop)"_s,
                             .pt = u"Imagem em imagem (sempre no topo)"_s,
                             .ar = u"صورة داخل صورة (دائمًا في المقدمة)"_s};

QColor role(QRgb rgb) {
    return palette::opaque(rgb);
}

// Leaves the label at its default; callers that want text beside the icon set it on the result.
TransportControl control(bool shown, bool enabled, QString tooltip, Glyph icon, QRgb color) {
    TransportControl c;
    c.shown = shown;
    c.enabled = enabled;
    c.tooltip = std::move(tooltip);
    c.icon = static_cast<int>(icon);
    c.color = role(color);
    return c;
}

// Enabled controls in the primary text colour, disabled ones muted.
QRgb plain(bool enabled) {
    return enabled ? palette::primaryText : palette::muted;
}

// Opening, buffering and retrying count as running, so a live stream's play button stays hidden
// through them and returns on any other status, such as an error.
bool isLiveActive(PlaybackStatus status) {
    return status == PlaybackStatus::playing || status == PlaybackStatus::opening ||
           status == PlaybackStatus::buffering || status == PlaybackStatus::retrying;
}

// The title is isolated so that a right-to-left title cannot reorder the brackets and times that
// follow it.
QString programText(const EpgProgram &program) {
    return text::isolateBidi(program.title()) + u"  ("_s + program.formattedLocalTimeRange() + u')';
}

// Holds the localizations by reference, so it must not outlive the call that builds it.
struct TrackButtonContext {
    bool compact;
    bool hasChannel;
    const AppLocalizations &l10n;
};

// Enabled with a channel and at least one track; the English tooltips of the disabled cases pass through
// the phrase table.
TransportControl trackButton(const TrackButtonContext &context, const QString &label, qsizetype count,
                             const QString &noChannel, const QString &noTracks, Glyph icon) {
    const bool enabled = context.hasChannel && count >= 1;
    const QString counted = label + u" ("_s + QString::number(count) + u')';
    // A missing channel is tested before missing tracks: with neither, the tooltip is the one
    // about starting playback. The counted text stays only for an enabled button.
    QString tooltip = counted;
    if (!context.hasChannel)
        tooltip = tr(context.l10n, noChannel);
    else if (count == 0)
        tooltip = tr(context.l10n, noTracks);
    TransportControl c = control(true, enabled, tooltip, icon, enabled ? palette::accent : palette::muted);
    // The count stays in the label even when the button is disabled, as in "Audio (0)"; a compact
    // button gets no label at all.
    if (!context.compact) c.label = counted;
    return c;
}

} // namespace

// Muting wins over the volume: a muted player shows VolumeOff in the warning colour even at 80.
// Volume 0 without muting shows the same icon, but in the primary colour and with the tooltip for
// muting. Otherwise 49.9 gives VolumeDown and 50 gives VolumeUp.
TransportControl muteControlFor(const PlaybackSnapshot &snapshot, const AppLocalizations &l10n) {
    const bool muted = snapshot.isMuted();
    const double volume = std::clamp(snapshot.volume(), 0.0, 100.0);
    const Glyph icon = muted || volume <= 0 ? Glyph::VolumeOff : (volume >= 50 ? Glyph::VolumeUp : Glyph::VolumeDown);
    return control(true, true, muted ? l10n.stageUnmuteTooltip() : l10n.stageMuteTooltip(), icon,
                   muted ? palette::warning : palette::primaryText);
}

// Reads 0 while muted, whatever volume the snapshot reports, and is otherwise held within 0 to
// 100.
double volumeSliderValue(const PlaybackSnapshot &snapshot) {
    return snapshot.isMuted() ? 0 : std::clamp(snapshot.volume(), 0.0, 100.0);
}

QString pipButtonTooltip(const AppLocalizations &l10n) {
    return tr(l10n, u"Picture in Picture (Always on Top)"_s, kPipTooltip);
}

TransportBarState computeTransportBar(const TransportBarInputs &in, const AppLocalizations &l10n) {
    const StageInputs &stage = in.stage;
    const PlaybackSnapshot &s = stage.snapshot;
    const PlaybackStatus status = s.status();
    const bool playing = status == PlaybackStatus::playing;
    const bool error = status == PlaybackStatus::error;
    const bool hasChannel = s.activeChannel() != nullptr;
    const bool live = s.isLiveStream();
    const bool onDemand = hasChannel && !live;
    const bool liveActive = live && hasChannel && isLiveActive(status);
    const bool switching = live && stage.canSwitchChannels;
    // Play has something to act on: a loaded channel, or a live stage that can switch to one.
    const bool target = hasChannel || switching;
    // The duration is cut to whole seconds, so 999 ms counts as 0 and leaves seeking off, while
    // 1000 ms turns it on. Live streams never seek here.
    const bool seekEnabled = onDemand && std::chrono::duration_cast<std::chrono::seconds>(s.duration()).count() >= 1;
    const qsizetype audioCount = s.audioTracks().size();
    // Entries marked as disabled are no real tracks. A list with one such entry and two others
    // counts 2; with that entry alone it counts 0 and the button is disabled.
    const qsizetype subtitleCount = std::count_if(s.subtitleTracks().cbegin(), s.subtitleTracks().cend(),
                                                  [](const MediaTrackInfo &track) { return !track.isDisabled(); });
    const bool withNextEpisode = onDemand && stage.hasPlayNextEpisode;

    TransportBarState st;
    // Must follow withNextEpisode, which raises the limits for the narrow and compact classes.
    const TransportWidthClasses classes = transportWidthClasses(in.barWidth, in.textScale, withNextEpisode);
    st.narrow = classes.narrow;
    st.medium = classes.medium;
    st.compactTracks = classes.compactTracks;
    st.wideNextEpisode = classes.wideNextEpisode;
    st.onDemand = onDemand;
    st.seekEnabled = seekEnabled;

    const QString noSwitch = l10n.stageNoChannelSwitchTooltip();
    const QString waiting = l10n.stageWaitingTimelineTooltip();
    // Live shows the channel pair and everything else the skip pair, so exactly one pair is
    // visible. With nothing loaded and no live stream, the skip pair shows disabled with the
    // waiting tooltip.
    st.previousChannel = control(live, switching, switching ? l10n.stagePrevChannelTooltip() : noSwitch,
                                 Glyph::SkipPrevious, plain(switching));
    st.nextChannel = control(live, switching, switching ? l10n.stageNextChannelTooltip() : noSwitch, Glyph::SkipNext,
                             plain(switching));
    st.skipBack = control(!live, seekEnabled, seekEnabled ? l10n.stageSkipBackTooltip() : waiting, Glyph::SkipBack,
                          plain(seekEnabled));
    st.skipForward = control(!live, seekEnabled, seekEnabled ? l10n.stageSkipForwardTooltip() : waiting,
                             Glyph::SkipForward, plain(seekEnabled));

    // The order matters: an error is tested before live, so a failed live channel offers a retry
    // rather than a plain play.
    QString playTooltip;
    if (!target)
        playTooltip = l10n.stageSelectStartTooltip();
    else if (error)
        playTooltip = l10n.stageRetryNow();
    else if (live)
        playTooltip = l10n.episodePlayButton();
    else if (playing)
        playTooltip = l10n.stagePauseTooltip();
    else
        playTooltip = l10n.stagePlayTooltip();
    const Glyph playIcon = error ? Glyph::Renew : (onDemand && playing ? Glyph::Pause : Glyph::Play);
    // A running live stream has no pause, so the button goes away and the stop button remains.
    st.playPause = control(!liveActive, target, playTooltip, playIcon, target ? palette::accent : palette::muted);

    st.playRetries = error;

    st.stop = control(true, hasChannel, hasChannel ? l10n.stageStopTooltip() : l10n.stageNoActiveStreamTooltip(),
                      Glyph::Stop, plain(hasChannel));

    QString nextEpisodeTooltip = l10n.upNextPlayButton();
    if (stage.nextEpisodeLabel) nextEpisodeTooltip += u": "_s + text::isolateBidi(*stage.nextEpisodeLabel);
    // The control is filled in even when hidden; only the shown flag depends on there being a next
    // episode.
    st.nextEpisode = control(withNextEpisode, true, nextEpisodeTooltip, Glyph::SkipNext, palette::accent);
    if (classes.wideNextEpisode) st.nextEpisode.label = l10n.upNextPlayButton();

    const bool muted = s.isMuted();
    const double volume = std::clamp(s.volume(), 0.0, 100.0);
    st.mute = muteControlFor(s, l10n);
    // At scale 1 without a next episode, a width of 600 is medium but not narrow: the slider is 60
    // wide and has no readout. From 1080 on it is 92 wide with one.
    st.volumeSliderShown = !classes.narrow;
    st.volumeSliderWidth = classes.medium ? 60 : 92;
    st.volumeValue = volumeSliderValue(s);
    st.volumeReadoutShown = !classes.medium;
    // Rounds for display only: 49.6 reads "50%" while the icon, chosen from the unrounded value,
    // is still VolumeDown.
    st.volumeReadout = muted ? l10n.stageMutedLabel() : QString::number(std::lround(volume)) + u'%';
    st.volumeReadoutColor = role(muted ? palette::warning : palette::secondaryText);
    st.timeReadoutShown = onDemand;

    const bool guideShown = live && stage.hasOpenGuide && !stage.hasBackToLibrary && !stage.isFullscreen;
    st.guide = control(guideShown, true, l10n.stageOpenGuideTooltip(), Glyph::Calendar,
                       classes.medium ? palette::secondaryText : palette::accent);
    if (!classes.medium) st.guide.label = l10n.navTvGuide();

    const TrackButtonContext tracks{classes.compactTracks, hasChannel, l10n};
    st.audioTracks =
        trackButton(tracks, l10n.stageAudioTrackLabel(), audioCount, u"Start playback to select audio tracks"_s,
                    u"No selectable audio tracks reported by this stream"_s, Glyph::AudioTrack);
    st.subtitleTracks = trackButton(tracks, l10n.stageSubtitleTrackLabel(), subtitleCount,
                                    u"Start playback to select subtitle tracks"_s,
                                    u"No subtitle tracks available for this stream"_s, Glyph::Subtitles);

    st.pip = control(true, target, pipButtonTooltip(l10n), Glyph::None,
                     stage.isDesktopPipMode ? palette::accent : plain(target));

    // Fullscreen is tested first because theater mode can be set at the same time; the button is
    // then disabled and its tooltip speaks of leaving fullscreen. The icon follows theater mode
    // alone.
    QString theaterTooltip;
    if (stage.isFullscreen)
        theaterTooltip = l10n.stageExitFullscreenForTheaterTooltip();
    else if (stage.isTheaterMode)
        theaterTooltip = l10n.stageExitTheaterTooltip();
    else
        theaterTooltip = l10n.stageEnterTheaterTooltip();
    const QRgb theaterColor =
        stage.isFullscreen ? palette::muted : (stage.isTheaterMode ? palette::accent : palette::secondaryText);
    st.theater = control(true, !stage.isFullscreen, theaterTooltip,
                         stage.isTheaterMode ? Glyph::SidePanel : Glyph::AspectRatio, theaterColor);

    st.fullscreen =
        control(true, true, stage.isFullscreen ? l10n.stageExitFullscreenTooltip() : l10n.stageEnterFullscreenTooltip(),
                stage.isFullscreen ? Glyph::FullscreenExit : Glyph::Fullscreen,
                stage.isFullscreen ? palette::accent : palette::primaryText);

    st.liveStripShown = in.liveStripShown;
    // While the strip is hidden its fields keep their defaults, and no programme text is built.
    if (in.liveStripShown) {
        st.hasNowProgram = stage.nowProgram.has_value();
        st.hasNextProgram = stage.nextProgram.has_value();
        if (stage.nowProgram) {
            st.nowTag = l10n.liveGuideNowTag();
            st.nowText = programText(*stage.nowProgram);
        }
        if (stage.nextProgram) {
            st.nextTag = l10n.liveGuideNextTag();
            st.nextText = programText(*stage.nextProgram);
        }
        // Needs both programmes to be absent; a next programme alone is shown without this text.
        if (!st.hasNowProgram && !st.hasNextProgram) st.noProgramText = l10n.tvGuideNoProgramInfo();
        // Unlike the guide button above, the link does not depend on a way back to the library.
        st.openGuideLinkShown = stage.hasOpenGuide && !stage.isFullscreen;
        if (st.openGuideLinkShown) st.openGuideLabel = l10n.stageOpenTvGuide();
    }
    return st;
}

TransportBarPosition computeTransportBarPosition(const StagePosition &position,
                                                 const std::optional<EpgProgram> &nowProgram, const Instant &localNow) {
    TransportBarPosition p;
    // An unknown duration gives a maximum of 1, which keeps the range from being empty and the
    // clamp's bounds in order. With duration 0 and position 5000 the slider stands at 1 of 1.
    p.seekMaximum = position.durationMs > 0 ? static_cast<double>(position.durationMs) : 1.0;
    p.seekValue = std::clamp(static_cast<double>(position.positionMs), 0.0, p.seekMaximum);
    using std::chrono::milliseconds;
    // Uses the unclamped position, so that same case reads "00:05 / 00:00".
    p.timeReadout = formatDuration(milliseconds(position.positionMs)) + u" / "_s +
                    formatDuration(milliseconds(position.durationMs));
    // Without a current programme the progress keeps its default.
    if (nowProgram) p.nowProgress = nowProgram->progressFractionAt(localNow);
    return p;
}

} // namespace nimbral
