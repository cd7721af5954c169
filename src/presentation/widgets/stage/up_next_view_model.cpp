/*
 * Builds the state shared by the up-next prompt and the countdown card, and forwards their buttons
 * to the stage. computeUpNext derives one UpNextState from the stage inputs and sets the widths
 * and keys for both cards, whichever is on screen; setState stores it and announces a real change.
 * The four button methods leave that state alone and just run callbacks.
 */
#include "presentation/widgets/stage/up_next_view_model.h"

#include "core/text/display_bound.h"
#include "l10n/app_localizations.h"
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/stage/up_next_format.h"

namespace nimbral {
namespace {

using namespace Qt::StringLiterals;

// Wide enough for the largest box, 144 logical pixels, on a screen of twice the density.
constexpr int kThumbnailDecodeWidth = 288;

// Calling an empty std::function throws, so an action left unset is skipped instead.
void call(const std::function<void()> &action) {
    if (action) action();
}

} // namespace

UpNextState computeUpNext(const UpNextInputs &in, const AppLocalizations &l10n) {
    const StageInputs &stage = in.stage;
    UpNextState st;
    st.full = isFullUpNextCard(stage.isDesktopPipMode, in.stageWidth, in.stageHeight);
    st.compact = in.compact;
    st.kicker = formatUpNextKicker(l10n);
    // Without an episode label the play button's text serves as the title.
    st.title = stage.nextEpisodeLabel ? text::boundForDisplay(*stage.nextEpisodeLabel, text::kShownNameLimit)
                                      : l10n.upNextPlayButton();
    st.playLabel = l10n.upNextPlayButton();
    st.dismissTooltip = l10n.upNextDismissTooltip();
    if (stage.nextEpisodeCountdownSeconds)
        st.countdownText = l10n.autoplayCountdownLabel(*stage.nextEpisodeCountdownSeconds);
    st.playNowLabel = l10n.autoplayPlayNow();
    st.cancelLabel = l10n.actionCancel();

    const std::optional<QString> address = resolvedNextEpisodeThumbnailUrl(stage.nextEpisodeThumbnailUrl);
    const std::optional<QSize> size = resolveUpNextThumbnailSize(stage.isDesktopPipMode, in.stageWidth, in.stageHeight,
                                                                 address.has_value(), in.textScale);
    // A size comes back only for an accepted address on a card with room. Otherwise the URL and
    // source stay empty and the sizes stay 0.
    if (address && size) {
        st.thumbnailUrl = *address;
        st.thumbnailSource = artworkImageSource(*address, kThumbnailDecodeWidth);
        st.thumbnailWidth = size->width();
        st.thumbnailHeight = size->height();
    }
    st.countdownWide = isCountdownWide(in.stageWidth, in.textScale);
    st.thumbnailRadius = st.full ? 7 : 5;
    st.promptThumbnailGap = !st.full ? 8 : (in.compact ? 12 : 16);
    // The stacked countdown layout takes 12 whatever the compact flag says. At width 700 and scale
    // 1.5 one row needs 840, so a full countdown card gets 12 while a non-compact prompt has 16.
    st.countdownThumbnailGap = st.full && !st.countdownWide ? 12 : st.promptThumbnailGap;
    const CardWidthRange prompt = fullCardWidthRange(in.stageWidth, in.textScale, false);
    const CardWidthRange countdown = fullCardWidthRange(in.stageWidth, in.textScale, true);
    st.promptMinWidth = prompt.minimum;
    st.promptMaxWidth = prompt.maximum;
    st.countdownMinWidth = countdown.minimum;
    st.countdownMaxWidth = countdown.maximum;

    const QString channelId = stage.snapshot.activeChannel() ? stage.snapshot.activeChannel()->id() : QString();
    // The label as it came, unlike title, which is bounded and may be the fallback text.
    const QString label = stage.nextEpisodeLabel.value_or(QString());
    st.promptAnimKey = u"up_next_anim_"_s + channelId + u'_' + st.title;
    st.countdownAnimKey = u"countdown_anim_"_s + channelId + u'_' + st.title;
    // The address is part of this key, so a new still for the same episode gives a new key while
    // the two animation keys stay as they were.
    st.imageKey = u"up_next_loaded_"_s + channelId + u'_' + label + u'_' + st.thumbnailUrl;
    return st;
}

UpNextViewModel::UpNextViewModel(UpNextActions actions, QObject *parent)
    : QObject(parent), m_actions(std::move(actions)) {}

void UpNextViewModel::setState(UpNextState state) {
    if (state == m_state) return;
    m_state = std::move(state);
    emit stateChanged();
}

void UpNextViewModel::play() {
    call(m_actions.requestStageFocus);
    call(m_actions.playNextEpisode);
}

void UpNextViewModel::dismiss() {
    call(m_actions.requestStageFocus);
    call(m_actions.dismissUpNextPrompt);
}

void UpNextViewModel::playNow() {
    call(m_actions.playNextEpisode);
}

void UpNextViewModel::cancel() {
    call(m_actions.cancelNextEpisodeCountdown);
}

} // namespace nimbral
