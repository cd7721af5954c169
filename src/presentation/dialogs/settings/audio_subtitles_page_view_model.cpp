/*
 * Connects the page to the player controller: reads go through recompute(), which copies
 * preferences and tracks into members and signals when they differ, and writes go out through the
 * window's runAction(). The setters leave the members alone, so a new value shows after the next
 * recompute(). The track buttons take another path: they open the window's selector, whose choice
 * goes to the controller and not into the preferences.
 */
#include "presentation/dialogs/settings/audio_subtitles_page_view_model.h"

#include "application/player_controller.h"
#include "presentation/dialogs/settings/audio_subtitles_texts.h"
#include "presentation/dialogs/settings/preferred_language_labels.h"
#include "presentation/dialogs/settings/settings_window_view_model.h"

#include <QPointer>

namespace nimbral {

AudioSubtitlesPageViewModel::AudioSubtitlesPageViewModel(SettingsWindowViewModel &window)
    : QObject(&window), m_window(window) {
    // Fills both the texts and the state, so the properties are complete before the page first
    // reads them.
    rebuildTexts();
}

void AudioSubtitlesPageViewModel::rebuildTexts() {
    m_texts = audioSubtitlesTexts(m_window.l10n());
    emit textsChanged();
    // The compared state is built without the translations, so a mere change of language signals
    // the texts and usually ends here without stateChanged().
    recompute();
}

QVariantList AudioSubtitlesPageViewModel::languageEntries() const {
    QVariantList entries;
    for (const PreferredLanguageLabel &entry : preferredLanguageLabels())
        entries.append(QVariantMap{{QStringLiteral("value"), entry.value.toString()},
                                   {QStringLiteral("label"), entry.label.toString()}});
    return entries;
}

void AudioSubtitlesPageViewModel::recompute() {
    const PlayerController &controller = m_window.controller();
    const PlaybackPreferences &preferences = controller.playbackPreferences();
    // Languages are normalized before they are compared and shown, so two stored forms with the
    // same normalized value count as no change.
    QString audio = normalizeLanguageValue(preferences.preferredAudioLanguage());
    QString subtitle = normalizeLanguageValue(preferences.preferredSubtitleLanguage());
    const bool enabled = preferences.subtitlesEnabled();
    SubtitleSizeView size = subtitleSizeView(preferences.subtitleFontSize());
    CurrentTracksCard tracks = currentTracksCard(controller.currentSnapshot(), controller.playback());
    // The first run has to get past this check even when the values equal the members' defaults,
    // hence m_computed. Later runs with equal values emit nothing, so recompute() may be called
    // freely.
    if (m_computed && audio == m_audioLanguage && subtitle == m_subtitleLanguage && enabled == m_subtitlesEnabled &&
        size == m_size && tracks == m_tracks)
        return;
    m_computed = true;
    // Every member is assigned before the signal, since a handler that reads stateMap() at once
    // must not see a mix of old and new values.
    m_audioLanguage = std::move(audio);
    m_subtitleLanguage = std::move(subtitle);
    m_subtitlesEnabled = enabled;
    m_size = std::move(size);
    m_tracks = std::move(tracks);
    emit stateChanged();
}

QVariantMap AudioSubtitlesPageViewModel::stateMap() const {
    QVariantList presets;
    // A chip's position here is the index that choosePreset() takes, and presetSelected is filled
    // in the same order, so the three must stay aligned.
    for (std::size_t i = 0; i < subtitleSizePresets().size(); ++i)
        presets.append(QVariantMap{{QStringLiteral("label"), subtitleSizePresets()[i].label.toString()},
                                   {QStringLiteral("selected"), m_size.presetSelected[i]}});
    return {
        {QStringLiteral("audioLanguage"), m_audioLanguage},
        {QStringLiteral("subtitleLanguage"), m_subtitleLanguage},
        {QStringLiteral("subtitlesEnabled"), m_subtitlesEnabled},
        {QStringLiteral("size"), m_size.size},
        {QStringLiteral("sizeText"), m_size.valueText},
        {QStringLiteral("presets"), presets},
        {QStringLiteral("previewFontSize"), m_size.previewFontSize},
        {QStringLiteral("showsTracks"), m_tracks.shown},
        {QStringLiteral("tracksSummary"), m_tracks.summary},
        {QStringLiteral("audioTracksEnabled"), m_tracks.audioButtonEnabled},
        {QStringLiteral("subtitleTracksEnabled"), m_tracks.subtitleButtonEnabled},
    };
}

// The copy starts from the preferences the controller holds now, not from this page's members, so
// a setter fills in just the field it changes. `what` names the action for runAction().
void AudioSubtitlesPageViewModel::_update(const PlaybackPreferences::Changes &changes, const QString &what) {
    m_window.runAction(m_window.updatePrefs(m_window.controller().playbackPreferences().copyWith(changes)), what, true);
}

void AudioSubtitlesPageViewModel::setAudioLanguage(const QVariant &value) {
    // toString() would also turn a number into text, so the type is checked first: 3 is ignored
    // and does not become the language "3". An empty string still passes, as it is a string.
    if (value.metaType().id() != QMetaType::QString) return;
    PlaybackPreferences::Changes changes;
    changes.preferredAudioLanguage = value.toString();
    _update(changes, QStringLiteral("audio language"));
}

void AudioSubtitlesPageViewModel::setSubtitleLanguage(const QVariant &value) {
    if (value.metaType().id() != QMetaType::QString) return;
    PlaybackPreferences::Changes changes;
    changes.preferredSubtitleLanguage = value.toString();
    _update(changes, QStringLiteral("subtitle language"));
}

void AudioSubtitlesPageViewModel::setSubtitlesEnabled(bool enabled) {
    PlaybackPreferences::Changes changes;
    changes.subtitlesEnabled = enabled;
    _update(changes, QStringLiteral("subtitles switch"));
}

// The size is passed on as given; the range 14 to 48 is applied when subtitleSizeView() builds the
// card.
void AudioSubtitlesPageViewModel::setSubtitleSize(double size) {
    PlaybackPreferences::Changes changes;
    changes.subtitleFontSize = size;
    _update(changes, QStringLiteral("subtitle size"));
}

void AudioSubtitlesPageViewModel::choosePreset(int index) {
    // The index comes from QML, so one outside the table is ignored. Index 1 stores 24, by the
    // same path as the slider.
    if (index < 0 || index >= static_cast<int>(subtitleSizePresets().size())) return;
    setSubtitleSize(subtitleSizePresets()[static_cast<std::size_t>(index)].size);
}

void AudioSubtitlesPageViewModel::openAudioTracks() {
    _openTracks(true);
}

void AudioSubtitlesPageViewModel::openSubtitleTracks() {
    _openTracks(false);
}

void AudioSubtitlesPageViewModel::_openTracks(bool audio) {
    const auto open = m_window.openers().openTrackSelector;
    // Without an opener the button does nothing, and no inputs are built.
    if (!open) return;
    // One snapshot is held for the whole method, so the title's count, the list and the selected
    // track agree with each other.
    const PlaybackSnapshot snapshot = m_window.controller().playback();
    TrackSelectorDialogInputs inputs;
    if (audio) {
        inputs.title = QStringLiteral("Select Audio Track");
        inputs.subtitle = QStringLiteral("Audio tracks available in the current stream (") +
                          QString::number(snapshot.audioTracks().size()) + QStringLiteral(" found)");
        inputs.icon = TrackSelectorIcon::audioTrack;
        inputs.tracks = snapshot.audioTracks();
        inputs.selectedTrack = snapshot.selectedAudioTrack();
    } else {
        inputs.title = QStringLiteral("Select Subtitle Track");
        inputs.subtitle = QStringLiteral("Choose a subtitle track or turn captions off.");
        inputs.icon = TrackSelectorIcon::subtitles;
        inputs.tracks = snapshot.subtitleTracks();
        inputs.selectedTrack = snapshot.selectedSubtitleTrack();
    }
    // The selector may call back after the settings window is gone, so the callback holds a
    // guarded pointer to the window and does not capture `this`. The kind of track is captured by
    // value because this method has returned by then.
    const QPointer<SettingsWindowViewModel> window(&m_window);
    inputs.onSelected = [window, audio](MediaTrackInfo track) {
        if (!window) return;
        // The controller is fetched when the user chooses, so the choice is applied to the
        // playback of that moment, not to the snapshot the list came from.
        PlayerController &controller = window->controller();
        window->runAction(audio ? controller.selectAudioTrack(std::move(track))
                                : controller.selectSubtitleTrack(std::move(track)),
                          audio ? QStringLiteral("audio track") : QStringLiteral("subtitle track"), false);
    };
    open(std::move(inputs));
}

} // namespace nimbral
