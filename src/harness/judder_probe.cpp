/*
 * Takes the player through a fixed script of playback situations and logs one line of measurements
 * for each. Two signal connections and a frame-timing callback run for the whole script and feed
 * counters and sample lists, which _measureWindow clears at its start and gathers into a
 * JudderWindowReading at its end. The steps must keep their order, because each window measures
 * the stream, window mode and decoding setting that the steps before it left behind. Fixed waits
 * between a change and its window keep the start-up of a stream or a mode switch out of the
 * numbers.
 */
#include "harness/judder_probe.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "harness/harness_category.h"
#include "harness/harness_wait.h"

#include <QMetaObject>
#include <algorithm>
#include <array>
#include <exception>

namespace nimbral {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const QString kJudderLogTag = QStringLiteral("JudderDiag");

// The ids stand in order of preference, so an id further left wins even if its item comes later in
// the library.
constexpr std::array<const char16_t *, 4> kPreferredChannelIds{u"xtream_live_210514", u"xtream_live_33806",
                                                               u"xtream_live_7866", u"xtream_live_1497756"};
constexpr std::array<const char16_t *, 2> kPreferredMovieIds{u"xtream_vod_1507303", u"xtream_vod_1506988"};
constexpr std::array<const char16_t *, 3> kPreferredSeriesIds{u"xtream_series_65564", u"xtream_series_18531",
                                                              u"xtream_series_7909"};

// The first preferred id that an item of the list has, in the order of the ids.
template <typename List, std::size_t N>
typename List::value_type findPreferred(const List &items, const std::array<const char16_t *, N> &ids) {
    for (const char16_t *id : ids) {
        const QString wanted = QString::fromUtf16(id);
        const auto found =
            std::find_if(items.begin(), items.end(), [&wanted](const auto &item) { return item->id() == wanted; });
        if (found != items.end()) return *found;
    }
    // The lists hold pointer types, so no match comes back as null; callers test for it before
    // they select anything.
    return nullptr;
}

// Holds only a reference, so the controller must outlive the refresh. The task runs detached, and
// the polling in _measureBackgroundRefresh stops waiting for it after a while even if it is still
// running.
QCoro::Task<> refreshInBackground(PlayerController &controller) {
    co_await controller.refreshCurrentSource(true);
}

// Ends a signal connection with its scope, also when a coroutine leaves by an exception. The
// probe's lambdas are connected without a context object, so Qt would not drop them by itself and
// they would go on using a destroyed probe. Copying is ruled out so that one connection has one
// owner.
class ScopedConnection {
public:
    explicit ScopedConnection(QMetaObject::Connection connection) : m_connection(std::move(connection)) {}
    ~ScopedConnection() { QObject::disconnect(m_connection); }
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;

private:
    QMetaObject::Connection m_connection;
};

// Keeps the tools and the running measurements of one probe. The listeners capture `this`, so the
// object must not move while run() is suspended; runJudderProbe holds it in its own coroutine
// frame until run() has finished.
class JudderProbe {
public:
    explicit JudderProbe(JudderProbeTools tools) : m_tools(std::move(tools)) {}

    QCoro::Task<> run() {
        PlayerController &controller = m_tools.controller;
        _log(harnessCategory(HarnessEntry::judderDiagnosticProbe).startLine);
        co_await _wait(seconds(2));
        _logLibrary();

        _resetWindow();
        m_lastBuffering = false;
        // Both listeners go with this scope, whichever way the probe leaves it.
        const std::unique_ptr<QObject> frameTimings =
            m_tools.watchFrameTimings([this](const QList<FrameTiming> &batch) { _onTimings(batch); });
        // The controller tells its listeners through two signals: every engine snapshot through the
        // playback notifier, every other change through changed(); each one counts.
        const ScopedConnection changes(
            QObject::connect(&controller, &PlayerController::changed, [this] { _onControllerChanged(); }));
        const ScopedConnection snapshots(QObject::connect(
            &controller.playbackNotifier(), &PlaybackNotifier::valueChanged, [this] { _onControllerChanged(); }));

        co_await _playLiveTv();
        co_await _measureLiveTvWindows();
        co_await _measureBackgroundRefresh();
        co_await _playMovie();
        co_await _measureWindow(QStringLiteral("5_MOVIE_VOD_PLAYBACK"), seconds(8));
        co_await _playEpisode();
        co_await _measureWindow(QStringLiteral("6_SERIES_EPISODE_PLAYBACK"), seconds(8));
        co_await controller.stopPlayback();
    }

private:
    void _logLibrary() {
        const PlaylistDocumentPtr &document = m_tools.controller.playlist();
        // Each caller passes a small function that reads one size from the document; without a
        // loaded document it is not called and the count is 0.
        const auto count = [&document](auto size) { return QString::number(document ? size(*document) : 0); };
        _log(QStringLiteral("Loaded library: channels=") +
             count([](const PlaylistDocument &d) { return d.channels().size(); }) + QStringLiteral(", movies=") +
             count([](const PlaylistDocument &d) { return d.movies().size(); }) + QStringLiteral(", series=") +
             count([](const PlaylistDocument &d) { return d.series().size(); }) +
             QStringLiteral(", continueWatching=") +
             QString::number(m_tools.controller.continueWatchingEntries()->size()));
    }

    QCoro::Task<> _playLiveTv() {
        PlayerController &controller = m_tools.controller;
        controller.selectSection(ContentSection::liveTv);
        co_await _wait(seconds(1));
        // Copies the pointer instead of binding a reference as _logLibrary does, because this
        // coroutine suspends further down and the controller may change its playlist meanwhile.
        const PlaylistDocumentPtr document = controller.playlist();
        if (const ChannelPtr channel = document ? findPreferred(document->channels(), kPreferredChannelIds) : nullptr) {
            co_await controller.selectChannel(channel);
            co_await _wait(seconds(6));
        }
        // Reached both when no preferred channel exists and when one was selected; the fallback
        // opens only if nothing has the playing status by then, so a channel that did not start
        // within its six seconds is replaced.
        co_await _openFallbackUnlessPlaying(m_tools.testStreamUrl,
                                            QStringLiteral("Big Buck Bunny 1080p60 Diagnostic Feed"),
                                            QStringLiteral("Live TV Diagnostic"));
    }

    QCoro::Task<> _measureLiveTvWindows() {
        co_await _measureWindow(QStringLiteral("1_LIVE_TV_NORMAL_WINDOW_STEADY"), seconds(8));

        co_await _setFullscreen(true);
        co_await _wait(seconds(2));
        co_await _measureWindow(QStringLiteral("2_LIVE_TV_FULLSCREEN"), seconds(8));

        // Back in the normal window before the decoder comparison, so that windows 3A to 3C differ
        // in the decoding setting and not in the window size. The last value, "auto-safe", also
        // applies to the later movie and episode windows.
        co_await _setFullscreen(false);
        co_await _wait(seconds(1));
        co_await _setHardwareDecoding(QStringLiteral("no"));
        co_await _measureWindow(QStringLiteral("3A_LIVE_TV_HWDEC_DISABLED_SW"), seconds(6));
        co_await _setHardwareDecoding(QStringLiteral("d3d11va"));
        co_await _measureWindow(QStringLiteral("3B_LIVE_TV_HWDEC_D3D11VA"), seconds(6));
        co_await _setHardwareDecoding(QStringLiteral("auto-safe"));
        co_await _measureWindow(QStringLiteral("3C_LIVE_TV_HWDEC_AUTOSAFE"), seconds(6));
    }

    QCoro::Task<> _measureBackgroundRefresh() {
        PlayerController &controller = m_tools.controller;
        if (!controller.canRefresh()) co_return;
        SafeLogger &logger = m_tools.logger;
        // The refresh runs beside the measurement instead of before it, and a failure becomes a
        // warning rather than ending the probe. The handler captures the logger and not `this`,
        // since the refresh can outlast the probe object.
        async::runDetached(refreshInBackground(controller), [&logger](const QString &failure) {
            logger.warning(kJudderLogTag, QStringLiteral("Background refresh failed: ") + failure);
        });
        co_await _measureWindow(QStringLiteral("4_LIVE_TV_DURING_BACKGROUND_REFRESH"), seconds(14));
        // Gives an unfinished refresh up to 20 more one-second polls, so that its load does not
        // normally reach into the movie window, while a refresh that hangs cannot stop the script.
        for (int poll = 0; poll < 20 && controller.isBackgroundRefreshing(); ++poll)
            co_await _wait(seconds(1));
    }

    QCoro::Task<> _playMovie() {
        PlayerController &controller = m_tools.controller;
        controller.selectSection(ContentSection::movies);
        co_await _wait(seconds(1));
        const PlaylistDocumentPtr document = controller.playlist();
        if (const VodItemPtr movie = document ? findPreferred(document->movies(), kPreferredMovieIds) : nullptr) {
            co_await controller.selectMovie(movie);
            co_await _wait(seconds(6));
        }
        co_await _openFallbackUnlessPlaying(m_tools.testPlaylistUrl, QStringLiteral("Movie VOD Diagnostic Stream"),
                                            QStringLiteral("Movies VOD"));
    }

    // The strings are taken by value so that they live in the coroutine frame; references could
    // dangle once the coroutine is suspended.
    QCoro::Task<> _openFallbackUnlessPlaying(QString address, QString title, QString group) {
        if (_isPlaying()) co_return;
        QCoro::Task<> open =
            m_tools.controller.openDirectStreamUrl(std::move(address), std::move(title), std::move(group));
        co_await open;
        co_await _wait(seconds(5));
    }

    // No fallback: the window measures whatever still plays.
    QCoro::Task<> _playEpisode() {
        PlayerController &controller = m_tools.controller;
        controller.selectSection(ContentSection::series);
        co_await _wait(seconds(1));
        const PlaylistDocumentPtr document = controller.playlist();
        const SeriesItemPtr series = document ? findPreferred(document->series(), kPreferredSeriesIds) : nullptr;
        if (!series) co_return;
        co_await controller.selectSeries(series);
        co_await _wait(seconds(2));
        // Joins the seasons into one list in their own order, so the front is the first episode of
        // the first season that has any: with an empty season 1 it is the opening episode of
        // season 2. The copies stay valid whatever selectEpisode does to the controller's details.
        SeriesEpisodeList episodes;
        if (const std::optional<SeriesDetails> &details = controller.selectedSeriesDetails())
            for (const SeriesSeason &season : details->seasons())
                episodes.insert(episodes.end(), season.episodes().begin(), season.episodes().end());
        if (episodes.empty()) co_return;
        const SeriesEpisode first = episodes.front();
        co_await controller.selectEpisode(series, first);
        co_await _wait(seconds(6));
    }

    // Either step may fail on its own; the probe measures whatever the window became.
    QCoro::Task<> _setFullscreen(bool enter) {
        m_tools.controller.setFullscreen(enter);
        try {
            QCoro::Task<> native = m_tools.nativeFullscreen(enter);
            co_await native;
        } catch (const std::exception &) {
            // ignored: the window stays as it was
        }
    }

    QCoro::Task<> _setHardwareDecoding(QString value) {
        QCoro::Task<> write = m_tools.setHardwareDecoding(std::move(value));
        co_await write;
        co_await _wait(seconds(2));
    }

    // Measures in the order reset, engine reading, half the time, GPU sample, the other half,
    // engine reading. The GPU is sampled in the middle, while the load is running. The time the
    // readings take comes on top of the waits, so a window lasts a little longer than the length
    // it reports.
    QCoro::Task<> _measureWindow(QString label, seconds length) {
        _resetWindow();
        // Takes over the current state, so that buffering already under way when the window opens
        // is not counted as a new event.
        m_lastBuffering = m_tools.controller.playback().isBuffering();
        QCoro::Task<MpvDiagnostics> readBefore = m_tools.engineDiagnostics();
        MpvDiagnostics before = co_await readBefore;
        // Half of 8 s is 4,000,000 microseconds, or 4000 ms. The second wait is the length minus
        // this half, so both add up to the full length whatever the rounding.
        const milliseconds half = std::chrono::duration_cast<milliseconds>(
            std::chrono::microseconds(std::chrono::duration_cast<std::chrono::microseconds>(length).count() / 2));
        co_await _wait(half);
        QCoro::Task<QString> sampleGpu = m_tools.gpuTelemetry();
        QString gpu = co_await sampleGpu;
        co_await _wait(std::chrono::duration_cast<milliseconds>(length) - half);
        QCoro::Task<MpvDiagnostics> readAfter = m_tools.engineDiagnostics();
        MpvDiagnostics after = co_await readAfter;

        const JudderWindowReading reading{
            .label = std::move(label),
            .lengthSeconds = length.count(),
            .before = std::move(before),
            .after = std::move(after),
            .bufferingEvents = m_bufferingEvents,
            .controllerNotifications = m_controllerNotifications,
            .buildSamples = m_buildSamples,
            .rasterSamples = m_rasterSamples,
            .residentMegabytes = m_tools.residentMegabytes(),
            .gpu = std::move(gpu),
        };
        _log(judderWindowLine(reading));
    }

    // Microseconds become fractional milliseconds: a build from 1000 to 7100 gives 6.1. Dividing
    // as double keeps the fraction that the thresholds in the log line depend on.
    void _onTimings(const QList<FrameTiming> &batch) {
        for (const FrameTiming &frame : batch) {
            m_buildSamples.push_back(static_cast<double>(frame.buildEndUs - frame.buildStartUs) / 1000.0);
            m_rasterSamples.push_back(static_cast<double>(frame.rasterEndUs - frame.rasterStartUs) / 1000.0);
        }
    }

    // Counts each notification, but buffering only when it begins: the states no, yes, yes, no,
    // yes add 2 to the buffering events and 5 to the notifications.
    void _onControllerChanged() {
        ++m_controllerNotifications;
        const bool buffering = m_tools.controller.playback().isBuffering();
        if (buffering && !m_lastBuffering) ++m_bufferingEvents;
        m_lastBuffering = buffering;
    }

    // Leaves m_lastBuffering alone, because that is the player's state and not a count; callers
    // set it right after this.
    void _resetWindow() {
        m_buildSamples.clear();
        m_rasterSamples.clear();
        m_controllerNotifications = 0;
        m_bufferingEvents = 0;
    }

    bool _isPlaying() const { return m_tools.controller.playback().status() == PlaybackStatus::playing; }
    void _log(const QString &line) { m_tools.logger.info(kJudderLogTag, line); }
    QCoro::Task<> _wait(milliseconds duration) { return harnessWait(m_tools.timers, duration); }

    JudderProbeTools m_tools;
    std::vector<double> m_buildSamples;
    std::vector<double> m_rasterSamples;
    int64_t m_controllerNotifications = 0;
    int64_t m_bufferingEvents = 0;
    bool m_lastBuffering = false;
};

} // namespace

QCoro::Task<> runJudderProbe(JudderProbeTools tools) {
    JudderProbe probe(std::move(tools));
    co_await probe.run();
}

} // namespace nimbral
