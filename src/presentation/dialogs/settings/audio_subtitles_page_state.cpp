/*
 * Turns stored settings and playback snapshots into plain comparable values, keeping nothing
 * between calls but the constant preset table. For the size card the stored size is clamped first,
 * and the text, the selected chip and the preview size all follow from the clamped value.
 */
#include "presentation/dialogs/settings/audio_subtitles_page_state.h"

#include "core/text/bidi_isolate.h"
#include <algorithm>
#include <cmath>

namespace nimbral {

const std::array<SubtitleSizePreset, 3> &subtitleSizePresets() {
    static const std::array<SubtitleSizePreset, 3> presets{{{u"Small", 18}, {u"Normal", 24}, {u"Large", 32}}};
    return presets;
}

SubtitleSizeView subtitleSizeView(double storedSize) {
    SubtitleSizeView view;
    view.size = std::clamp(storedSize, kMinSubtitleSize, kMaxSubtitleSize);
    view.valueText = QString::number(static_cast<long long>(std::round(view.size))) + QStringLiteral(" px");
    // The presets lie at least 6 apart, so a tolerance under 1.5 selects one chip at most: 22.6
    // selects 24, while 22.5 and 28 select none.
    for (std::size_t i = 0; i < subtitleSizePresets().size(); ++i)
        view.presetSelected[i] = std::abs(view.size - subtitleSizePresets()[i].size) < 1.5;
    // The preview is scaled down and has its own bounds: 24 gives 16.32, 18 gives 12.24 and is
    // raised to 14, 48 gives 32.64 and is lowered to 26.
    view.previewFontSize = std::clamp(view.size * 0.68, 14.0, 26.0);
    return view;
}

CurrentTracksCard currentTracksCard(const PlaybackSnapshot &current, const PlaybackSnapshot &playback) {
    CurrentTracksCard card;
    card.shown = current.activeChannel() != nullptr;
    // Without a channel the card keeps its defaults whatever tracks `playback` holds, so hidden
    // cards compare equal.
    if (!card.shown) return card;
    const auto &audio = playback.audioTracks();
    const auto &subtitles = playback.subtitleTracks();
    const QString audioLabel = playback.selectedAudioTrack()
                                   ? text::isolateBidi(playback.selectedAudioTrack()->shownLabel())
                                   : QStringLiteral("Default");
    const QString subtitleLabel = playback.selectedSubtitleTrack()
                                      ? text::isolateBidi(playback.selectedSubtitleTrack()->shownLabel())
                                      : QStringLiteral("Off");
    card.summary = QStringLiteral("Audio: ") + audioLabel + QStringLiteral(" (") + QString::number(audio.size()) +
                   QStringLiteral(" available) \u2022 Subtitles: ") + subtitleLabel + QStringLiteral(" (") +
                   QString::number(subtitles.size()) + QStringLiteral(" available)");
    card.audioButtonEnabled = !audio.isEmpty();
    card.subtitleButtonEnabled = !subtitles.isEmpty();
    return card;
}

} // namespace nimbral
