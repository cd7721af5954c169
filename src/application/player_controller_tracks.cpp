// The user's preferred audio language, subtitle language and subtitle switch, settled once per stream.
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"

#include <QTimer>

namespace nimbral {

namespace {

bool matches(const QString &preferredLanguage, const MediaTrackInfo &track) {
    return PlaybackPreferences::matchesLanguagePreference(preferredLanguage, track.displayLabel(), track.language());
}

const MediaTrackInfo *firstMatching(const QList<MediaTrackInfo> &tracks, const QString &preferredLanguage,
                                    bool realOnly) {
    for (const MediaTrackInfo &track : tracks)
        if ((!realOnly || !track.isDisabled()) && matches(preferredLanguage, track)) return &track;
    return nullptr;
}

// Every open first publishes a list whose only audio entry is the engine's "auto" one; it has no language,
// so settling on it would never match the stream's own tracks.
bool listsRealAudio(const QList<MediaTrackInfo> &tracks) {
    return std::any_of(tracks.begin(), tracks.end(),
                       [](const MediaTrackInfo &track) { return track.id() != QStringLiteral("auto"); });
}

} // namespace

void PlayerController::_applyPreferencesToActiveTracks(bool forceAudio, bool forceSubtitle) {
    const PlaybackSnapshot &snapshot = m_currentSnapshot;
    if (snapshot.status() == PlaybackStatus::idle || snapshot.status() == PlaybackStatus::error) return;

    const int64_t token = m_playbackTracker.lastIssuedId();
    if (token != m_trackPreferencesToken) {
        m_trackPreferencesToken = token;
        m_audioPreferenceApplied = false;
        m_subtitlePreferenceApplied = false;
    }

    const QList<MediaTrackInfo> &audio = snapshot.audioTracks();
    const bool audioListToSettle = forceAudio ? !audio.isEmpty() : listsRealAudio(audio);
    if ((forceAudio || !m_audioPreferenceApplied) && audioListToSettle) {
        m_audioPreferenceApplied = true;
        const QString &language = m_playbackPreferences.preferredAudioLanguage();
        if (!language.isEmpty()) {
            const MediaTrackInfo *match = firstMatching(audio, language, false);
            if (match && snapshot.selectedAudioTrack() != *match) _queueTrackSelection(*match, true);
        }
    }

    if (m_subtitlePreferenceApplied && !forceSubtitle) return;
    const QList<MediaTrackInfo> &subtitles = snapshot.subtitleTracks();
    const std::optional<MediaTrackInfo> &selectedSubtitle = snapshot.selectedSubtitleTrack();

    // The reset list of an open holds only the off entry; the stream's own tracks come later, and with them
    // the track libmpv shows of its own accord.
    const bool hasRealSubtitle = std::any_of(subtitles.begin(), subtitles.end(),
                                             [](const MediaTrackInfo &track) { return !track.isDisabled(); });
    if (!hasRealSubtitle) return;
    m_subtitlePreferenceApplied = true;

    if (!m_playbackPreferences.subtitlesEnabled()) {
        // Asked for even where the list reads off already: only "no" keeps libmpv from choosing a track itself.
        const auto off = std::find_if(subtitles.begin(), subtitles.end(),
                                      [](const MediaTrackInfo &track) { return track.isDisabled(); });
        _queueTrackSelection(off != subtitles.end() ? *off : MediaTrackInfo::subtitlesOff(), false);
        return;
    }

    const QString &language = m_playbackPreferences.preferredSubtitleLanguage();
    if (language.isEmpty()) return;
    const MediaTrackInfo *match = firstMatching(subtitles, language, true);
    if (match && selectedSubtitle != *match) _queueTrackSelection(*match, false);
}

// Until the stream has settled the subtitle side, subtitles the user turned off stay off from its first
// frame; once settled, a reopen of the stream keeps what the player shows, the user's own choice included.
bool PlayerController::_opensWithSubtitlesOff() const {
    return !m_playbackPreferences.subtitlesEnabled() && !m_subtitlePreferenceApplied;
}

// This runs inside the engine's snapshot delivery, which must not call back into the engine. A selection
// still queued when another channel is selected belongs to the old stream, whose track ids the new one may
// reuse, so it is dropped.
void PlayerController::_queueTrackSelection(MediaTrackInfo track, bool audio) {
    const int64_t token = m_trackPreferencesToken;
    QTimer::singleShot(0, this, [this, track = std::move(track), audio, token] {
        if (m_playbackTracker.lastIssuedId() != token) return;
        QCoro::Task<> selection = audio ? m_engine.selectAudioTrack(track) : m_engine.selectSubtitleTrack(track);
        async::runDetached(std::move(selection), [&logger = m_logger](QString failure) {
            logger.warning(QString::fromUtf8(kLogTag),
                           QStringLiteral("Selecting the preferred track failed: ") + failure);
        });
    });
}

} // namespace nimbral
