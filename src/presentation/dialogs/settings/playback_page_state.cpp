/*
 * Maps the playback settings to what the page shows, as a pure function of the inputs and the
 * language.
 */
#include "presentation/dialogs/settings/playback_page_state.h"

#include "presentation/dialogs/settings/settings_texts.h"

#include <algorithm>
#include <cmath>

namespace nimbral {

QString volumePercentText(double volume) {
    return QString::number(static_cast<long long>(std::round(volume))) + QStringLiteral("%");
}

PlaybackPageState computePlaybackPage(const PlaybackPageInputs &inputs, const AppLocalizations &l10n) {
    PlaybackPageState state;
    state.hardwareDecoding = inputs.hardwareDecoding;
    state.autoPlayNextEpisode = inputs.autoPlayNextEpisode;
    state.autoRetry = inputs.autoRetry;
    // Only the slider is clamped; the text keeps the given volume, so 130 puts the slider at 100
    // and reads "130%".
    state.sliderValue = std::clamp(inputs.volume, 0.0, 100.0);
    state.volumeText = volumePercentText(inputs.volume);
    state.muted = inputs.muted;
    state.muteLabel = settingsText(l10n, inputs.muted ? SettingsText::mutedUnmute : SettingsText::mute);
    state.parentalActive = inputs.parentalActive;
    state.sessionUnlocked = inputs.sessionUnlocked;
    state.blockAdult = inputs.blockAdult;
    // With no locked categories the text keeps its default, so no count of zero is worded.
    if (inputs.lockedCategoryCount > 0)
        state.lockCountText = customCategoryLocksText(l10n, static_cast<qsizetype>(inputs.lockedCategoryCount));
    state.showsPipCard = inputs.hasSavedPipBounds;
    return state;
}

} // namespace nimbral
