// Moving around the guide: its channel and programme, opening it, leaving it to watch, and the now/next
// the guide, the channel list and the video stage show.
#include "application/player_controller.h"

namespace nimbral {

namespace {

// Moves the guide between channels and programmes, opens it, leaves it for playback, and answers
// what is on now and next. Choosing a channel sets m_guideChannel and starts a background load
// that fills the schedule. The guide's answers come from that schedule, while the activeChannel
// methods look up the channel being played, which may be another one. State changes are announced
// through changed, and a missing current channel counts as different from any other.
bool hasOtherId(const ChannelPtr &current, const Channel &channel) {
    return !current || current->id() != channel.id();
}

} // namespace

// ----- Choosing.

void PlayerController::selectTvGuideChannel(ChannelPtr channel) {
    // Compared before m_guideChannel is overwritten, or the change could no longer be seen.
    const bool changedChannel = hasOtherId(m_guideChannel, *channel);
    m_guideChannel = channel;
    // The load also runs for the same channel: a fresh schedule ends it early, and an old one gets
    // renewed.
    _startLoadEpgForChannel(std::move(channel));
    if (changedChannel) emit changed();
}

void PlayerController::selectGuideProgram(EpgProgram program) {
    // Picking the selected programme again causes no repaint.
    if (m_selectedProgram && m_selectedProgram->id() == program.id()) return;
    m_selectedProgram = std::move(program);
    emit changed();
}

void PlayerController::selectTvGuideChannelAndProgram(ChannelPtr channel, EpgProgram program) {
    const bool changedChannel = hasOtherId(m_guideChannel, *channel);
    m_guideChannel = channel;
    // Within the same channel only the programme changes; its schedule and any running load are
    // left alone.
    if (changedChannel) {
        if (ChannelEpgSchedulePtr cached = getCachedScheduleForChannel(*channel)) {
            // A programme picked in a row that already has its schedule: shown as it is, however old.
            m_guideChannelSchedule = std::move(cached);
            m_isLoadingEpg = false;
            m_isShowingStaleEpg = false;
            m_epgErrorMessage.reset();
        } else {
            _startLoadEpgForChannel(channel);
        }
    }
    // Set last, because starting the load may clear the selection or replace it before returning.
    m_selectedProgram = std::move(program);
    emit changed();
}

// ----- Opening and leaving.

void PlayerController::openTvGuideForChannel(ChannelPtr channel) {
    // Has to come before the playback flag is cleared below, since that flag decides whether
    // progress is committed.
    if (m_isDedicatedPlaybackOpen) _commitActiveVodProgressInBackground(true, false);
    ChannelPtr target = std::move(channel);
    // Without a given channel the target is the one playing, then the last guide channel, then the
    // first in the playlist. While a VOD item is active, the playing channel is not considered.
    if (!target && !m_activeVodContext) target = m_currentSnapshot.activeChannel();
    if (!target) target = m_guideChannel;
    if (!target && m_playlist && !m_playlist->channels().empty()) target = m_playlist->channels().front();

    m_isHomeOpen = false;
    m_isDedicatedPlaybackOpen = false;
    m_isTheaterMode = false;
    m_selectedSection = ContentSection::tvGuide;
    // With no channel at all the guide still opens, just without a load.
    if (target) {
        m_guideChannel = target;
        _startLoadEpgForChannel(std::move(target));
    }
    emit changed();
}

QCoro::Task<> PlayerController::watchChannelFromTvGuide(ChannelPtr channel) {
    // Not selectSection: the guide's running row requests may finish, they only stop pumping.
    m_isHomeOpen = false;
    m_isDedicatedPlaybackOpen = false;
    m_selectedSection = ContentSection::liveTv;
    m_guideChannel = channel;

    const ChannelPtr &playing = m_currentSnapshot.activeChannel();
    const PlaybackStatus status = m_currentSnapshot.status();
    // A channel already running is not started again; only its guide is loaded. Idle or error
    // means nothing is playing, so that case goes through selectChannel.
    if (!m_activeVodContext && playing && playing->id() == channel->id() && status != PlaybackStatus::idle &&
        status != PlaybackStatus::error) {
        _startLoadEpgForChannel(std::move(channel));
        emit changed();
        co_return;
    }
    co_await selectChannel(std::move(channel));
}

QCoro::Task<> PlayerController::refreshSelectedChannelEpg() {
    ChannelPtr channel = selectedGuideChannel();
    if (!channel) co_return;
    // The failure noted for this channel is dropped before the forced load, which ignores the age
    // of the cached data.
    m_visibleEpgFailureAt.erase(channel->id());
    co_await loadEpgForChannel(std::move(channel), true);
}

// ----- What the guide and the stage show.

ChannelPtr PlayerController::selectedGuideChannel() const {
    if (m_guideChannel) return m_guideChannel;
    // Falls back to the playing channel until one is chosen, but not during VOD, when there is no
    // live channel to show.
    return m_activeVodContext ? nullptr : m_currentSnapshot.activeChannel();
}

// Reads the guide channel's schedule against the current time at each call, so the answer moves on
// without a new load.
std::optional<EpgProgram> PlayerController::nowPlayingProgram() const {
    if (!m_guideChannelSchedule) return std::nullopt;
    return m_guideChannelSchedule->nowPlayingAt(m_clock->now());
}

std::optional<EpgProgram> PlayerController::nextProgram() const {
    if (!m_guideChannelSchedule) return std::nullopt;
    return m_guideChannelSchedule->nextProgramAt(m_clock->now());
}

std::optional<EpgProgram> PlayerController::selectedGuideProgram() const {
    // An explicit choice wins; without one the answer follows the clock.
    if (m_selectedProgram) return m_selectedProgram;
    return nowPlayingProgram();
}

// Only looks in the caches and never starts a load, so null can mean VOD, no channel, or a
// schedule not loaded yet.
ChannelEpgSchedulePtr PlayerController::activeChannelSchedule() const {
    const ChannelPtr &playing = m_currentSnapshot.activeChannel();
    if (m_activeVodContext || !playing) return nullptr;
    return getCachedScheduleForChannel(*playing);
}

std::optional<EpgProgram> PlayerController::activeChannelNowPlayingProgram() const {
    const ChannelEpgSchedulePtr schedule = activeChannelSchedule();
    if (!schedule) return std::nullopt;
    return schedule->nowPlayingAt(m_clock->now());
}

std::optional<EpgProgram> PlayerController::activeChannelNextProgram() const {
    const ChannelEpgSchedulePtr schedule = activeChannelSchedule();
    if (!schedule) return std::nullopt;
    return schedule->nextProgramAt(m_clock->now());
}

// ----- Diagnostics panel.

void PlayerController::toggleEpgDiagnostics() {
    m_isEpgDiagnosticsExpanded = !m_isEpgDiagnosticsExpanded;
    emit changed();
}

void PlayerController::setEpgDiagnosticsExpanded() {
    // Asking again while the panel is open does nothing, so repeated calls cause no repaint.
    if (m_isEpgDiagnosticsExpanded) return;
    m_isEpgDiagnosticsExpanded = true;
    emit changed();
}

} // namespace nimbral
