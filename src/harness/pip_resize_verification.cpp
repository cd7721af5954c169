/*
 * Plays a fixed picture-in-picture script against the player and records it frame by frame. A
 * small playlist built in memory supplies one live channel, one movie and one series; the script
 * plays them in that order, resizes the window by simulated drags and preset steps, and leaves
 * picture-in-picture at the end. The steps run strictly one after another, and the phase texts
 * name sizes that depend on the drags before them. An exception from a step ends the run and
 * reaches whoever awaits runPipResizeVerification.
 */
#include "harness/pip_resize_verification.h"

#include "application/player_controller.h"
#include "core/logging/safe_logger.h"
#include "harness/harness_category.h"
#include "harness/harness_wait.h"
#include "harness/pip_frames_folder.h"
#include "infrastructure/desktop/desktop_pip_window_delegate.h"
#include "infrastructure/desktop/desktop_pip_window_geometry.h"
#include "infrastructure/playlist/m3u_parser.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace nimbral {

namespace {

using std::chrono::milliseconds;
using Geometry = DesktopPipWindowGeometry;

const QString kLiveMode = QStringLiteral("Live TV PiP");
const QString kMovieMode = QStringLiteral("Movie PiP");
const QString kSeriesMode = QStringLiteral("Series PiP");

// One drag of the script: the grabbed edge, the pointer's move per repetition and the frames' phases
// (the later phase from repetition `laterFrom` on).
struct DragRow {
    QString mode;
    int edge = 0;
    QPointF delta;
    int repetitions = 0;
    QString phase;
    int laterFrom = 0;
    QString laterPhase{};
};

// Builds one entry of each type the script looks up. All three share the stream address and differ
// by the mode query, which is appended with a question mark, so streamUrl must come without a
// query of its own.
QString builtInPlaylist(const QString &streamUrl) {
    return QStringLiteral("#EXTM3U\n"
                          "#EXTINF:-1 tvg-id=\"live.1\" tvg-type=\"live\" group-title=\"Live News\",EuroNews 1080p "
                          "Live\n") +
           streamUrl + QStringLiteral("?mode=live\n") +
           QStringLiteral("#EXTINF:-1 tvg-type=\"movie\" group-title=\"Movies\",Tears of Steel (2012)\n") + streamUrl +
           QStringLiteral("?mode=movie\n") +
           QStringLiteral("#EXTINF:-1 tvg-type=\"series\" group-title=\"Sci-Fi Series\",Blender Chronicles S01E01\n") +
           streamUrl + QStringLiteral("?mode=series\n");
}

class PipResizeVerification {
public:
    // m_frames is built from m_tools, which must therefore stay declared first, and not from the
    // parameter, which has already been moved from. The bounds callback keeps this, so the object
    // must stay at its address for as long as frames are captured.
    explicit PipResizeVerification(PipResizeVerificationTools tools)
        : m_tools(std::move(tools)),
          m_frames(m_tools.framesDirectory,
                   PipFrameSources{.bounds = [this] { return m_tools.pipWindow().currentPipWindowBounds(); },
                                   .grab = m_tools.grab},
                   m_tools.logger, m_tools.timers) {}

    QCoro::Task<> run() {
        PlayerController &controller = m_tools.controller;
        m_tools.logger.info(harnessCategory(HarnessEntry::pipResizeRuntimeVerification).tag,
                            harnessCategory(HarnessEntry::pipResizeRuntimeVerification).startLine);
        // Runs before the first capture, which numbers from 000 again; clearing later would delete
        // frames of this run.
        preparePipFramesDirectory(m_tools.framesDirectory);
        co_await _wait(milliseconds(800));

        const PlaylistDocumentPtr document = M3uParser().parseSync(
            builtInPlaylist(m_tools.testStreamUrl), QStringLiteral("http://127.0.0.1/pip_verify.m3u"),
            PlaylistSourceType::remoteUrl, QStringLiteral("Nimbral PiP Verification"));
        controller.applyPlaylistDocument(document, false);
        co_await _wait(milliseconds(400));

        controller.selectSection(ContentSection::liveTv);
        const ChannelListPtr channels = controller.filteredChannels();
        if (channels->empty()) throw std::runtime_error("the built-in playlist has no live channel");
        co_await controller.selectChannel(channels->front());
        co_await _wait(milliseconds(2800));

        controller.setDesktopPipMode(true);
        QCoro::Task<bool> enter = m_tools.pipWindow().enterPipWindow(std::nullopt);
        co_await enter;
        // Frame 000. When no capture is skipped, the two live drags give 001 to 011, the movie
        // part 012 to 022 and the series part 023 to 025, 26 frames in all.
        co_await _frame(QStringLiteral("Initial 440x248 (16:9)"), kLiveMode);
        // Named rows: GCC 12 destroys a braced temporary inside a co_await operand twice.
        const DragRow leftEdge{kLiveMode, Geometry::hitLeft, QPointF(-28, 0), 5,
                               QStringLiteral("Drag Left Edge (Wider Letterboxed)")};
        co_await _drag(leftEdge);
        // If a pointer pixel is a window pixel, the width grows from 440 to 580 in the drag above
        // (5 times 28) and is back at 320 after 5 moves of 52, which is where the later phase
        // starts. Changing a delta or a count moves that point.
        const DragRow cornerInward{kLiveMode,
                                   Geometry::hitTopLeft,
                                   QPointF(52, 22),
                                   6,
                                   QStringLiteral("Drag Top-Left Corner Inward"),
                                   5,
                                   QStringLiteral("Top-Left Corner at Min 320x180 (0px Drift)")};
        co_await _drag(cornerInward);

        co_await _playFirstMovie();
        co_await _frame(QStringLiteral("Movie PiP at 320x180"), kMovieMode);
        const DragRow cornerOutward{kMovieMode, Geometry::hitTopLeft, QPointF(-40, -24), 6,
                                    QStringLiteral("Drag Corner Outward Smoothly")};
        co_await _drag(cornerOutward);
        const DragRow topEdge{kMovieMode, Geometry::hitTop, QPointF(0, -20), 4,
                              QStringLiteral("Drag Top Edge (Letterboxed 16:9)")};
        co_await _drag(topEdge);

        co_await _playFirstEpisode();
        co_await _frame(QStringLiteral("Series Episode PiP"), kSeriesMode);
        QCoro::Task<bool> smaller = m_tools.pipWindow().stepPipWindowSize(false);
        co_await smaller;
        co_await _frame(QStringLiteral("Step Smaller Preset (440x248)"), kSeriesMode);
        QCoro::Task<bool> larger = m_tools.pipWindow().stepPipWindowSize(true);
        co_await larger;
        co_await _frame(QStringLiteral("Step Larger Preset (540x304)"), kSeriesMode);

        QCoro::Task<bool> exit = m_tools.pipWindow().exitPipWindow(false);
        co_await exit;
        controller.restoreFromDesktopPip();
        // Written once, at the end: a run that throws earlier leaves its PNG files without
        // telemetry.json.
        m_frames.writeTelemetry();
    }

private:
    // Puts all repetitions between one start and one end of the resize, with a capture after each
    // move. The row is held by reference across suspensions, so the caller must keep it alive
    // until the task is done; run holds the rows as locals.
    QCoro::Task<> _drag(const DragRow &row) {
        m_tools.pipWindow().startWindowResize(row.edge);
        for (int repetition = 1; repetition <= row.repetitions; ++repetition) {
            m_tools.pipWindow().resizePipWindowByDelta(row.edge, row.delta);
            // A laterFrom of 0 turns the later phase off. With laterFrom 5 and 6 repetitions,
            // moves 1 to 4 carry the first phase, 5 and 6 the later one.
            const bool later = row.laterFrom > 0 && repetition >= row.laterFrom;
            co_await _frame(later ? row.laterPhase : row.phase, row.mode);
        }
        m_tools.pipWindow().endWindowResize();
    }

    QCoro::Task<> _playFirstMovie() {
        PlayerController &controller = m_tools.controller;
        const VodItemListPtr movies = controller.filteredMovies();
        if (movies->empty()) throw std::runtime_error("no movie to play in picture-in-picture");
        co_await controller.selectMovie(movies->front());
        controller.setDesktopPipMode(true);
        co_await _wait(milliseconds(1600));
    }

    QCoro::Task<> _playFirstEpisode() {
        PlayerController &controller = m_tools.controller;
        const SeriesItemListPtr series = controller.filteredSeries();
        if (series->empty()) throw std::runtime_error("no series to play in picture-in-picture");
        const SeriesItemPtr first = series->front();
        co_await controller.selectSeries(first);
        // Read after selectSeries has finished. The checks go from the details to the season to
        // the episode, as each front() needs the check before it.
        const std::optional<SeriesDetails> &details = controller.selectedSeriesDetails();
        if (!details) throw std::runtime_error("the series has no details");
        if (details->seasons().empty()) throw std::runtime_error("the series has no season");
        const SeriesEpisodeList &episodes = details->seasons().front().episodes();
        if (episodes.empty()) throw std::runtime_error("the first season has no episode");
        // A copy, so the argument does not point into the controller's details while selectEpisode
        // runs.
        const SeriesEpisode episode = episodes.front();
        co_await controller.selectEpisode(first, episode);
        controller.setDesktopPipMode(true);
        co_await _wait(milliseconds(1600));
    }

    QCoro::Task<> _frame(QString phase, QString mode) { return m_frames.capture(std::move(phase), std::move(mode)); }
    QCoro::Task<> _wait(milliseconds duration) { return harnessWait(m_tools.timers, duration); }

    PipResizeVerificationTools m_tools;
    PipFrameRecorder m_frames;
};

} // namespace

QCoro::Task<> runPipResizeVerification(PipResizeVerificationTools tools) {
    // Lives in this coroutine's frame until run has finished, which keeps the captured this valid.
    PipResizeVerification verification(std::move(tools));
    co_await verification.run();
}

} // namespace nimbral
