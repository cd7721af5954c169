/*
 * Turns one playback snapshot, a few stage flags and a localization table into the finished texts
 * and colours of the status layers. computeStageStatus starts from a default state and fills in
 * only what applies, so an empty text means that its control is absent. The status picks at most
 * one full-stage layer, while the buffering badge, the pill and the banner are worked out
 * independently of that choice. Nothing is kept between calls.
 */
#include "presentation/widgets/stage/stage_status_state.h"

#include "core/text/bidi_isolate.h"
#include "core/text/display_bound.h"
#include "l10n/nimbral_localization_build_context.h"
#include "l10n/nimbral_localized_domain_formatting.h"
#include "presentation/theme/theme.h"

#include <chrono>
#include <cmath>

namespace nimbral {
namespace {

QColor statusColor(PlaybackStatus status) {
    switch (status) {
    case PlaybackStatus::idle: return Theme::muted();
    case PlaybackStatus::opening: return Theme::accent();
    case PlaybackStatus::buffering:
    case PlaybackStatus::retrying: return Theme::warning();
    case PlaybackStatus::playing: return Theme::success();
    case PlaybackStatus::paused:
    case PlaybackStatus::completed: return Theme::secondaryText();
    case PlaybackStatus::error: return Theme::error();
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer. With
    // no default label in the switch, a compiler can warn when a new status lacks a colour.
    return Theme::muted();
}

// Text and colour are mapped separately: retrying borrows the connecting text but keeps the
// warning colour, and completed reads as idle but takes the secondary text colour.
QString pillLabel(const AppLocalizations &l10n, PlaybackStatus status) {
    // Retrying reads as connecting and a completed stream as idle; the rest is the status's own name.
    if (status == PlaybackStatus::retrying) return l10n.stageStatusConnecting();
    if (status == PlaybackStatus::completed) return l10n.stageStatusIdle();
    return localizePlaybackStatus(l10n, status);
}

void fillIdleSlate(StageStatusState &state, bool hasPlaylist, const AppLocalizations &l10n) {
    state.slateHasPlaylist = hasPlaylist;
    if (hasPlaylist) {
        state.slateTitle = l10n.stageSelectAChannel();
        state.slateSubtitle = l10n.stageSelectChannelSubtitle();
        state.slateHint = l10n.stageKeyboardShortcutsHint();
    } else {
        // slateHint stays empty on this path, so the shortcuts hint appears only with a playlist.
        state.slateTitle = l10n.stageNoSourceTitle();
        state.slateSubtitle = l10n.stageNoSourceSubtitle();
    }
}

void fillErrorCard(StageStatusState &state, const PlaybackSnapshot &snapshot, const StageStatusInputs &inputs,
                   const AppLocalizations &l10n) {
    // The status can be error while this is empty; title and message then use the default texts
    // and the details stay empty.
    const std::optional<PlaybackError> &error = snapshot.error();
    // An error can quote what a server or the engine said.
    state.errorTitle =
        error ? text::boundForDisplay(tr(l10n, error->title()), text::kShownNameLimit) : l10n.stageErrorDefaultTitle();
    state.errorMessage = error ? text::boundForDisplay(tr(l10n, error->message()), text::kShownMessageLimit)
                               : l10n.stageErrorDefaultMessage();
    state.errorDetails =
        error ? text::boundForDisplay(error->technicalDetails().value_or(QString()), text::kShownMessageLimit)
              : QString();

    using std::chrono::duration_cast;
    // The cast drops fractions: 1.9 s gives 1, while 900 ms gives 0 and already shows the summary
    // instead of a countdown at zero.
    const qint64 seconds =
        snapshot.nextRetryIn() ? duration_cast<std::chrono::seconds>(*snapshot.nextRetryIn()).count() : 0;
    state.retryCountdownRunning = seconds >= 1;
    state.retryText = state.retryCountdownRunning
                          ? l10n.stageAutoRetryCountdown(snapshot.retryAttempt(), snapshot.maxRetries(), seconds)
                          : l10n.stageAutoRetrySummary(snapshot.retryAttempt(), snapshot.maxRetries());
    state.retryColor = state.retryCountdownRunning ? Theme::warning() : Theme::secondaryText();
    state.autoRetryEnabled = inputs.autoRetryEnabled;
    state.retryNowLabel = l10n.stageRetryNow();
    if (state.retryCountdownRunning) state.cancelAutoRetryLabel = l10n.stageCancelAutoRetry();
    // The view model's nextChannel() tests this label, so leaving it empty also blocks the action.
    if (inputs.canSwitchChannels) state.nextChannelLabel = l10n.stageNextChannel();
    state.dismissLabel = l10n.actionDismiss();
}

} // namespace

StageStatusState computeStageStatus(const PlaybackSnapshot &snapshot, const StageStatusInputs &inputs,
                                    const AppLocalizations &l10n) {
    StageStatusState state;
    const PlaybackStatus status = snapshot.status();
    // Null when no channel is active, so each use below tests it first.
    const ChannelPtr &channel = snapshot.activeChannel();

    switch (status) {
    case PlaybackStatus::idle:
        state.layer = StageStatusState::Layer::IdleSlate;
        fillIdleSlate(state, inputs.hasPlaylist, l10n);
        break;
    case PlaybackStatus::opening:
        state.layer = StageStatusState::Layer::Opening;
        state.connectingText =
            l10n.stageConnectingTo(channel ? text::boundForDisplay(channel->name(), text::kShownNameLimit)
                                           : tr(l10n, QStringLiteral("Stream")));
        state.cancelLabel = l10n.actionCancel();
        break;
    case PlaybackStatus::error:
        state.layer = StageStatusState::Layer::Error;
        fillErrorCard(state, snapshot, inputs, l10n);
        break;
    // The remaining statuses leave the layer at None, so the picture is not covered by a
    // full-stage card.
    default: break;
    }

    // A playing stream can report buffering without changing its status, so both sources count.
    // Other statuses show no badge, even if the snapshot's buffering flag is set.
    state.bufferingShown =
        status == PlaybackStatus::buffering || (status == PlaybackStatus::playing && snapshot.isBuffering());
    if (state.bufferingShown) {
        // std::round takes halves away from zero.
        const qint64 percent = static_cast<qint64>(std::round(snapshot.bufferPercentage()));
        // A percentage of 0.4 rounds to 0 and gives the plain text; 0.5 rounds to 1 and is shown
        // as a number.
        state.bufferingText = percent < 1 ? l10n.stageBufferingSimple() : l10n.stageBufferingWithPercent(percent);
        state.bufferingTopInset = inputs.controlsShown ? 56 : 16;
    }

    // The flag decides whether there is a back control, the optional label only how it is worded.
    // backToLibrary() in the view model does nothing while the result is empty.
    if (inputs.hasBackToLibrary)
        state.backLabel = inputs.backToLibraryLabel ? tr(l10n, *inputs.backToLibraryLabel) : l10n.stageBackToLibrary();

    state.pillText = pillLabel(l10n, status);
    state.pillColor = statusColor(status);
    if (channel && channel->isSynthetic()) state.syntheticLabel = l10n.stageSyntheticEntry();
    // Name and group are isolated one by one, so a right-to-left name cannot reorder the separator
    // or the group beside it.
    state.bannerTitle =
        channel ? text::isolateBidi(channel->name()) + QStringLiteral("  •  ") + text::isolateBidi(channel->group())
                : l10n.stageReady();
    state.resolutionLabel = snapshot.resolutionLabel().value_or(QString());
    // Doubles as the fullscreen mark: exitFullscreen() in the view model acts only when this text
    // is present.
    if (inputs.isFullscreen) state.exitFullscreenTooltip = l10n.stageExitFullscreenTooltip();
    return state;
}

} // namespace nimbral
