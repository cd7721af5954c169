/*
 * Drives a running player through a scripted tour of playback, imports, failures and search,
 * logging as it goes. One object holds the tools for the whole run, and run() awaits its steps in
 * order, so each step starts from the state that the one before left in the controller. Fixed
 * waits, not completion checks, give playback time to settle before its state is read or
 * photographed. An exception that leaves an awaited step ends the run, while a standard exception
 * in the fullscreen step and a failed detached channel switch become warnings.
 */
#include "harness/runtime_verification.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "domain/models/enum_table.h"
#include "harness/harness_category.h"
#include "harness/harness_wait.h"

#include <algorithm>
#include <exception>

namespace nimbral {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const QString kRuntimeVerifierLogTag = QStringLiteral("RuntimeVerifier");

QString quoted(const QString &text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The same test picks the track to select in step 2, so a logged count of zero means that no
// subtitle track is selected there.
qsizetype countVisibleSubtitleTracks(const QList<MediaTrackInfo> &tracks) {
    return std::count_if(tracks.begin(), tracks.end(), [](const MediaTrackInfo &track) { return !track.isDisabled(); });
}

// The coroutines reach the tools through this object after every suspension, so it must stay alive
// until the task from run() has finished.
class RuntimeVerification {
public:
    explicit RuntimeVerification(RuntimeVerificationTools tools) : m_tools(std::move(tools)) {}

    QCoro::Task<> run() {
        _log(harnessCategory(HarnessEntry::automatedRuntimeVerification).startLine);
        co_await _wait(seconds(2));
        // The playback step takes the front of the list without a check of its own, so an empty
        // list has to be caught here.
        if (!_channels().empty()) co_await _playOnScreenChannels();
        co_await _importEverySource();
        co_await _playFailures();
        co_await _searchSyntheticPlaylist();
        co_await m_tools.controller.loadBuiltInVerificationPlaylist();
        // The handle is taken after the load has finished, so the channel comes from the list
        // shown now, and it is held until the selection completes.
        if (const ChannelListPtr channels = _channelList(); !channels->empty())
            co_await m_tools.controller.selectChannel(channels->front());
        co_await _wait(seconds(4));
        _log(harnessCategory(HarnessEntry::automatedRuntimeVerification).completionLine);
    }

private:
    QCoro::Task<> _playOnScreenChannels() {
        PlayerController &controller = m_tools.controller;
        // Needs a list that is not empty, which run() has checked. The channel's own pointer is
        // copied because the list handle in this statement is only temporary.
        const ChannelPtr first = _channelList()->front();
        _log(QStringLiteral("Step 1: Opening multi-track HLS channel ") + quoted(first->name()));
        co_await controller.selectChannel(first);
        co_await _wait(seconds(7));
        co_await m_tools.screenshot(QStringLiteral("01_hls_playback_multitrack.png"));

        // One snapshot serves the log line and both track choices, so the tracks selected below
        // are among those just counted, whatever the player has done since.
        const PlaybackSnapshot snapshot = controller.playback();
        _log(QStringLiteral("Step 2: Active playback state: status=") + enumName(snapshot.status()) +
             QStringLiteral(", resolution=") + snapshot.resolutionLabel().value_or(QStringLiteral("pending")) +
             QStringLiteral(", audioTracks=") + QString::number(snapshot.audioTracks().size()) +
             QStringLiteral(", subtitleTracks=") +
             QString::number(countVisibleSubtitleTracks(snapshot.subtitleTracks())));
        // Index 1 is the second audio track. With one track or none there is nothing to switch to,
        // and the wait is skipped as well.
        if (snapshot.audioTracks().size() > 1) {
            co_await controller.selectAudioTrack(snapshot.audioTracks().at(1));
            co_await _wait(seconds(2));
        }
        const QList<MediaTrackInfo> &subtitles = snapshot.subtitleTracks();
        const auto firstSubtitle = std::find_if(subtitles.begin(), subtitles.end(),
                                                [](const MediaTrackInfo &track) { return !track.isDisabled(); });
        if (firstSubtitle != subtitles.end()) {
            co_await controller.selectSubtitleTrack(*firstSubtitle);
            co_await _wait(seconds(2));
        }
        co_await m_tools.screenshot(QStringLiteral("02_audio_subtitle_tracks_active.png"));

        _log(QStringLiteral("Step 3: Exercising volume, mute, pause/resume, theater mode, and fullscreen."));
        co_await controller.setVolume(60);
        // Mute, pause and theater mode are toggles, so their calls come in pairs and the second
        // undoes the first. A dropped or added call would carry the changed state into the later
        // steps. The volume is set outright and stays at 60.
        co_await controller.toggleMute();
        co_await _wait(milliseconds(500));
        co_await controller.toggleMute();
        co_await controller.togglePlayPause();
        co_await _wait(milliseconds(700));
        co_await controller.togglePlayPause();
        controller.toggleTheaterMode();
        co_await _wait(seconds(1));
        co_await m_tools.screenshot(QStringLiteral("03_theater_mode.png"));
        controller.toggleTheaterMode();
        co_await _exerciseFullscreen();

        _log(QStringLiteral(
            "Step 4: Testing rapid channel switching across channels 1..4 -> settling on Big Buck Bunny 1080p HLS."));
        // Up to four switches are started 120 ms apart without waiting for any to finish, so a new
        // one can overtake those before it. Size and element are looked up afresh on each pass
        // because the list may be replaced during the wait. With two channels the loop starts
        // indexes 0 and 1, and the awaited selection after it takes min(3, 1) = 1.
        for (std::size_t i = 0; i < 4 && i < _channels().size(); ++i) {
            // The callback can run after this pass has ended. Capturing the reference binds it to
            // the logger itself, not to the local name, so only the logger has to live that long.
            SafeLogger &logger = m_tools.logger;
            async::runDetached(controller.selectChannel(_channelList()->at(i)), [&logger](const QString &failure) {
                logger.warning(kRuntimeVerifierLogTag, QStringLiteral("Rapid channel switch failed: ") + failure);
            });
            co_await _wait(milliseconds(120));
        }
        // With fewer than four channels the last one stands in for the fourth.
        if (const ChannelListPtr channels = _channelList(); !channels->empty())
            co_await controller.selectChannel(channels->at(std::min<std::size_t>(3, channels->size() - 1)));
        co_await _wait(seconds(6));
        // Read again after the wait, since the earlier snapshot still describes the first channel.
        // There may be no active channel, and that is logged as "null".
        const PlaybackSnapshot settledSnapshot = controller.playback();
        const ChannelPtr active = settledSnapshot.activeChannel();
        _log(QStringLiteral("After rapid switch, active channel is ") +
             quoted(active ? active->name() : QStringLiteral("null")) + QStringLiteral(" with status=") +
             enumName(settledSnapshot.status()) + QStringLiteral(", resolution=") +
             settledSnapshot.resolutionLabel().value_or(QStringLiteral("N/A")) + QLatin1Char('.'));
        co_await m_tools.screenshot(QStringLiteral("04_rapid_switch_live_stream.png"));
    }

    QCoro::Task<> _exerciseFullscreen() {
        std::exception_ptr failure;
        try {
            m_tools.controller.setFullscreen(true);
            co_await m_tools.nativeFullscreen(true);
            _log(QStringLiteral("Entered native Windows fullscreen."));
            co_await _wait(seconds(2));
            m_tools.controller.setFullscreen(false);
            co_await m_tools.nativeFullscreen(false);
            _log(QStringLiteral("Exited native Windows fullscreen."));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) co_return;
        // The stored exception is thrown again only to read its text, so a standard exception ends
        // as a warning and the tour goes on. Anything thrown that is not a std::exception passes
        // this handler and reaches the caller.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            m_tools.logger.warning(kRuntimeVerifierLogTag,
                                   QStringLiteral("Fullscreen transition note: ") + QString::fromUtf8(error.what()));
        }
    }

    QCoro::Task<> _importEverySource() {
        PlayerController &controller = m_tools.controller;
        _log(QStringLiteral("Step 5: Testing local M3U file import (samples/authorized_public_streams.m3u)."));
        co_await controller.loadPlaylistFromFile(m_tools.samplePlaylistFile);
        co_await _wait(seconds(1));
        _log(QStringLiteral("Step 5b: Testing remote M3U URL download & credential redaction."));
        // The query carries a user name, a password and a token, so this download also exercises
        // the redaction named in the log line.
        co_await controller.loadPlaylistFromUrl(
            m_tools.testPlaylistUrl + QStringLiteral("?username=test_user&password=") +
            QStringLiteral("hidden_keystone_586") + QStringLiteral("&token=") + QStringLiteral("hidden_tkn_414"));
        co_await _wait(seconds(1));
        _log(QStringLiteral("Step 5c: Testing Xtream Codes Live TV login, category/channel loading & credential "
                            "redaction via local loopback server."));
        co_await verifyXtreamLoopbackIntegration(controller, m_tools.timers, m_tools.screenshot);
        // Step 6 searches whatever list is current, so the built-in playlist has to replace the
        // imported ones before it starts.
        co_await controller.loadBuiltInVerificationPlaylist();
        co_await _wait(seconds(1));
    }

    QCoro::Task<> _playFailures() {
        PlayerController &controller = m_tools.controller;
        _log(QStringLiteral("Step 6: Testing invalid URL rejection and HTTP 404 unavailable stream bounded retry."));
        co_await controller.openDirectStreamUrl(QStringLiteral("invalid://malformed.stream.url"));
        co_await _wait(seconds(1));
        // The reference and the iterator below point into this list, so the handle is kept in a
        // local while the selection is awaited.
        const ChannelListPtr list = _channelList();
        const ChannelList &channels = *list;
        // The channel is found by its id, not by its position. Without a match the last channel is
        // played instead, and with an empty list only the waits and the screenshot remain.
        const auto fault = std::find_if(channels.begin(), channels.end(), [](const ChannelPtr &channel) {
            return channel->tvgId() == QStringLiteral("fault.http404");
        });
        if (fault != channels.end())
            co_await controller.selectChannel(*fault);
        else if (!channels.empty())
            co_await controller.selectChannel(channels.back());
        // The screenshot falls in the middle of a six-second window, and the second half leaves
        // time for retries before step 7 stops playback.
        co_await _wait(seconds(3));
        co_await m_tools.screenshot(QStringLiteral("05_error_and_bounded_retry.png"));
        co_await _wait(seconds(3));
    }

    QCoro::Task<> _searchSyntheticPlaylist() {
        PlayerController &controller = m_tools.controller;
        _log(QStringLiteral("Step 7: Loading 10,000-entry synthetic playlist inside running desktop app."));
        co_await controller.stopPlayback();
        co_await controller.loadSyntheticBenchmarkPlaylist();
        co_await _wait(seconds(2));
        controller.setSearchQuery(QStringLiteral("#04200"));
        co_await _wait(seconds(1));
        co_await m_tools.screenshot(QStringLiteral("06_10000_channel_benchmark.png"));
        // run() next takes a channel from the filtered list, so the query set above must not stay
        // in force.
        controller.setSearchQuery(QString());
    }

    // A copy of the list's handle: the controller replaces the list while a step waits.
    ChannelListPtr _channelList() const { return m_tools.controller.filteredChannels(); }
    // For use within one expression only: the reference can dangle once an await lets the
    // controller replace its list.
    const ChannelList &_channels() const { return *m_tools.controller.filteredChannels(); }
    void _log(const QString &line) { m_tools.logger.info(kRuntimeVerifierLogTag, line); }
    QCoro::Task<> _wait(milliseconds duration) { return harnessWait(m_tools.timers, duration); }

    RuntimeVerificationTools m_tools;
};

} // namespace

// The object lives in this coroutine's frame until run() completes. The controller, logger and
// timers are references, so the caller must keep them alive for as long as the task runs.
QCoro::Task<> runAutomatedRuntimeVerification(RuntimeVerificationTools tools) {
    RuntimeVerification verification(std::move(tools));
    co_await verification.run();
}

} // namespace nimbral
