// The whole player (engine, controller, shell and its window under Xvfb) over the vault that
// bench/app_speed/run_app_speed.py seeds: a remembered source with 100,000 channels in 500 groups, 50,000
// movies and 10,000 series, streams and artwork on loopback. One mode per process; each prints
// "figure <name> <value>" lines for the driver, which takes the medians of several runs.
//
//   startup   one fresh start: first_frame_ms and library_frame_ms from process start (the driver's clock
//             reading before it started the process, NIMBRAL_BENCH_SPAWN_NS) to the first frame, and to the
//             first frame with the restored library; first_video_ms from there to the first frame of a
//             channel selected at once; startup_stall_ms the longest UI-thread gap after the first frame
//   session   switch_ms per channel switch (selectChannel to the first frame drawn once its video plays);
//             rest_rss_mb 10 s after start with one channel playing; idle_playing_stall_ms (the UI thread's
//             longest gap with nothing but the playing channel); search_stall_ms; switch_source_stall_ms
//             and source_rss_*_mb before the source switches, after the first round trip and after ten; the channel
//             list and movie grid wheeled from top to end: *_p50_ms, *_p95_ms, *_max_ms of their frames
//   import <playlist file>
//             on an empty profile, the local playlist imported and remembered as soon as the window has drawn
//             (a user's first action): import_library_frame_ms from process start to the first frame with the
//             library, which comes only once its library cache is saved; import_peak_rss_mb;
//             import_frames_per_s the frames the window drew meanwhile
//   restart   the profile an import left, started again: restart_library_frame_ms from process start to the
//             first frame with the library read from its cache; restart_card_to_library_ms from the first
//             frame (the restore card) to that frame; restart_peak_rss_mb
//   firstclick
//             one fresh start, Live TV opened, then clicks of the pointer (xdotool) on channel rows:
//             first_click_ms from the first click's press to the first frame that shows its row lit and the stage
//             connecting (or already playing it), first_click_state_ms to when the items held that state,
//             first_click_stall_ms the UI thread's longest gap meanwhile, first_click_frame_ms the longest
//             frame (synchronising and rendering) meanwhile; later_click_* the same for the
//             clicks after it
//
// The peaks are the process's high-water mark of resident memory a second after the library frame.
//
// Goals: first frame under 1.0 s, library under 1.5 s; a click's effect on screen within two frames; a switch within 100 ms of the command-line player;
// 300 MB at rest and no growth beyond 10 % after the source switches; scroll p95 under 16.7 ms, no frame over
// 50 ms; no UI-thread gap over 16 ms after the first frame.

#include "app_speed/frame_log.h"
#include "app_speed/player_under_test.h"
#include "app_speed/wheel_scroll.h"
#include "infrastructure/playback/mpv_library.h"
#include "presentation/dialogs/trailer/web_engine_view_backend.h"
#include "presentation/screens/app_identity.h"
#include "window_bench_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace nimbral;
using namespace nimbral::bench;

void figure(const char *name, double value) {
    std::printf("figure %s %.1f\n", name, value);
    std::fflush(stdout);
}

double msSince(int64_t startNs, int64_t endNs) {
    return double(endNs - startNs) / 1e6;
}

// A memory line of /proc/self/status ("VmRSS", "VmHWM") in MB.
double statusMb(const QByteArray &field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray key = field + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double residentMb() {
    return statusMb("VmRSS");
}

double peakResidentMb() {
    return statusMb("VmHWM");
}

// The first frame drawn once `ready` holds; -1 when it never does within the limit.
int64_t firstFrameAfter(FrameLog &frames, const std::function<bool()> &ready, int limitMs) {
    if (!waitFor(ready, limitMs)) return -1;
    const int seen = frames.count();
    if (!waitFor([&] { return frames.count() > seen; }, limitMs)) return -1;
    return frames.timeOf(seen);
}

bool playsWithVideo(const PlayerController &controller, const ChannelPtr &channel) {
    const PlaybackSnapshot &playback = controller.currentSnapshot();
    return playback.activeChannel() && playback.activeChannel()->id() == channel->id() &&
           playback.status() == PlaybackStatus::playing && playback.videoWidth().value_or(0) > 0;
}

// Milliseconds from selectChannel to the first frame drawn with its video; -1 when it does not play.
double switchTo(PlayerUnderTest &player, FrameLog &frames, const ChannelPtr &channel) {
    const int64_t start = monotonicNs();
    async::runDetached(player.controller.selectChannel(channel), [](QString) {});
    const int64_t frame = firstFrameAfter(
        frames, [&] { return playsWithVideo(player.controller, channel); }, 15000);
    return frame < 0 ? -1 : msSince(start, frame);
}

QQuickItem *itemNamed(QQuickItem *root, const QString &name) {
    if (root->objectName() == name) return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = itemNamed(child, name)) return found;
    return nullptr;
}

QQuickItem *visibleItemNamed(QQuickItem *root, const QString &name) {
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = visibleItemNamed(child, name)) return found;
    return nullptr;
}

// The shown item of that name once the section has built it; null when it does not come.
QQuickItem *findView(QQuickWindow *window, const char *objectName) {
    QQuickItem *found = nullptr;
    waitFor([&] { return (found = visibleItemNamed(window->contentItem(), QString::fromLatin1(objectName))); }, 10000);
    return found;
}

void reportScroll(const char *prefix, const WheelScroll &scroll) {
    const std::string p(prefix);
    figure((p + "_frames").c_str(), double(scroll.frameMs.size()));
    figure((p + "_p50_ms").c_str(), percentile(scroll.frameMs, 0.50));
    figure((p + "_p95_ms").c_str(), percentile(scroll.frameMs, 0.95));
    figure((p + "_max_ms").c_str(),
           scroll.frameMs.empty() ? 0 : *std::max_element(scroll.frameMs.begin(), scroll.frameMs.end()));
    figure((p + "_reached_end").c_str(), scroll.reachedEnd ? 1 : 0);
}

struct Run {
    int64_t processStart;
    StallMeter stalls;
    PlayerUnderTest player;
    std::optional<FrameLog> frames;
    int64_t firstFrame = -1;
    int64_t libraryFrame = -1;
    bool libraryNoted = false;
    int64_t libraryAt = -1;

    explicit Run(int64_t start) : processStart(start) {}

    bool startUp(int libraryLimitMs = 60000) { return showWindow() && awaitLibrary(libraryLimitMs); }

    bool showWindow() {
        if (!player.start()) return fail("the window did not load");
        noteWhenLibraryShows();
        frames.emplace(player.window);
        if (!waitFor([&] { return frames->count() > 0; }, 30000)) return fail("no first frame");
        firstFrame = frames->timeOf(0);
        stalls.reset();
        return true;
    }

    bool libraryFrameDrawn() const { return libraryAt >= 0 && frames->firstSyncedAfter(libraryAt) >= 0; }

    bool awaitLibrary(int limitMs) {
        waitFor([&] { return libraryFrameDrawn(); }, limitMs);
        libraryFrame = libraryAt >= 0 ? frames->firstSyncedAfter(libraryAt) : -1;
        return libraryFrame >= 0 || fail("the library did not load");
    }

    // libraryAt: when the views have taken the restored library in. Their recomputes are queued when the
    // controller announces it (they connected first, with the shell), so this note is queued behind them.
    void noteWhenLibraryShows() {
        QObject::connect(&player.controller, &PlayerController::changed, player.window, [this] {
            if (libraryNoted || !player.libraryLoaded()) return;
            libraryNoted = true;
            QMetaObject::invokeMethod(
                player.window, [this] { libraryAt = monotonicNs(); }, Qt::QueuedConnection);
        });
    }

    static bool fail(const char *what) {
        std::fprintf(stderr, "%s\n", what);
        return false;
    }
};

// A click of the X server's pointer on the item's centre, as a user's would come (xdotool); returns at once.
void clickWithPointer(QQuickWindow *window, QQuickItem *item) {
    const QPoint global =
        window->mapToGlobal(item->mapToScene(QPointF(item->width() / 2, item->height() / 2))).toPoint();
    QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                        QString::number(global.y()), QStringLiteral("click"),
                                                        QStringLiteral("1")});
}

// When the window last received a press of the pointer.
class PressClock : public QObject {
public:
    explicit PressClock(QQuickWindow *window) { window->installEventFilter(this); }
    int64_t lastPress = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonPress) lastPress = monotonicNs();
        return false;
    }
};

struct ClickEffect {
    double ms = -1;
    double stateMs = -1; // until the items held the new state, drawn or not
    double stallMs = 0;
    double frameMs = 0; // the longest frame meanwhile, synchronising and rendering
};

// From a click on the channel's row to the first frame showing the row lit and the stage connecting to the
// channel (or playing it, when it opened before the check saw it connecting).
ClickEffect clickRow(Run &run, const ChannelPtr &channel) {
    QQuickWindow *window = run.player.window;
    QQuickItem *button = findView(window, ("channel_row_" + channel->id().toStdString()).c_str());
    if (!button || !button->parentItem()) return {};
    QQuickItem *row = button->parentItem();
    QQuickItem *overlay = itemNamed(window->contentItem(), QStringLiteral("stage_opening_overlay"));
    if (!overlay) return {};
    const auto shown = [&] {
        const PlaybackSnapshot &playback = run.player.controller.currentSnapshot();
        const bool ours = playback.activeChannel() && playback.activeChannel()->id() == channel->id();
        return ours && row->property("isPlaying").toBool() &&
               (overlay->isVisible() || playback.status() == PlaybackStatus::playing);
    };
    PressClock presses(window);
    run.stalls.reset();
    clickWithPointer(window, button);
    int64_t shownAt = -1;
    if (!waitFor(
            [&] {
                if (shownAt < 0 && shown()) shownAt = monotonicNs();
                return shownAt >= 0 && run.frames->firstSyncedAfter(shownAt) >= 0;
            },
            15000) ||
        presses.lastPress < 0)
        return {};
    const int64_t start = presses.lastPress;
    const int64_t drawn = run.frames->firstSyncedAfter(shownAt);
    return {msSince(start, drawn), msSince(start, shownAt), run.stalls.longestMs(),
            run.frames->longestFrameMs(start, drawn)};
}

int firstClickMode(Run &run) {
    if (!run.startUp()) return 1;
    PlayerController &controller = run.player.controller;
    controller.selectSection(ContentSection::liveTv);
    if (!findView(run.player.window, "channel_list_view")) {
        Run::fail("no channel list");
        return 1;
    }
    // A user reads the list a moment before choosing.
    waitFor([] { return false; }, 1500);
    const ChannelListPtr channels = controller.filteredChannels();
    for (std::size_t i = 0; i < 4 && i < channels->size(); ++i) {
        const ClickEffect effect = clickRow(run, (*channels)[i]);
        if (effect.ms < 0) {
            Run::fail("a click on a channel showed nothing");
            return 1;
        }
        figure(i == 0 ? "first_click_ms" : "later_click_ms", effect.ms);
        figure(i == 0 ? "first_click_state_ms" : "later_click_state_ms", effect.stateMs);
        figure(i == 0 ? "first_click_stall_ms" : "later_click_stall_ms", effect.stallMs);
        figure(i == 0 ? "first_click_frame_ms" : "later_click_frame_ms", effect.frameMs);
        waitFor([] { return false; }, 1500);
    }
    return 0;
}

int startupMode(Run &run) {
    if (!run.startUp()) return 1;
    figure("first_frame_ms", msSince(run.processStart, run.firstFrame));
    figure("library_frame_ms", msSince(run.processStart, run.libraryFrame));
    run.player.controller.selectSection(ContentSection::liveTv);
    const ChannelListPtr channels = run.player.controller.filteredChannels();
    figure("first_video_ms", switchTo(run.player, *run.frames, channels->front()));
    waitFor([] { return false; }, 1000);
    figure("startup_stall_ms", run.stalls.longestMs());
    return 0;
}

// A 1,000,000-entry library took over a minute to import before its cache was made fast.
constexpr int kLargeLibraryLimitMs = 600000;

int importMode(Run &run, const QString &playlistPath) {
    if (!run.showWindow()) return 1;
    if (run.player.libraryLoaded()) {
        Run::fail("the profile is not empty");
        return 1;
    }
    FileImportOptions options;
    options.rememberOnDevice = true;
    const int framesBefore = run.frames->count();
    const int64_t importStart = monotonicNs();
    // Shared: the import may outlive this function when it never finishes.
    const auto failed = std::make_shared<bool>(false);
    async::runDetached(
        [](PlayerController &c, QString path, FileImportOptions o, std::shared_ptr<bool> failed) -> QCoro::Task<> {
            *failed = !co_await c.loadPlaylistFromFile(std::move(path), std::move(o));
        }(run.player.controller, playlistPath, std::move(options), failed),
        [failed](QString) { *failed = true; });
    waitFor([&] { return *failed || run.libraryFrameDrawn(); }, kLargeLibraryLimitMs);
    const int64_t frame = run.libraryAt >= 0 ? run.frames->firstSyncedAfter(run.libraryAt) : -1;
    if (*failed || frame < 0) {
        Run::fail("the import did not show the library");
        return 1;
    }
    figure("import_library_frame_ms", msSince(run.processStart, frame));
    // Under a software renderer every frame drawn while the import runs takes cores from it.
    figure("import_frames_per_s", (run.frames->count() - framesBefore) / (msSince(importStart, frame) / 1000.0));
    waitFor([] { return false; }, 1000);
    figure("import_peak_rss_mb", peakResidentMb());
    figure("import_channels", double(run.player.controller.totalChannelCount()));
    return 0;
}

int restartMode(Run &run) {
    if (!run.startUp(kLargeLibraryLimitMs)) return 1;
    figure("restart_library_frame_ms", msSince(run.processStart, run.libraryFrame));
    figure("restart_card_to_library_ms", msSince(run.firstFrame, run.libraryFrame));
    waitFor([] { return false; }, 1000);
    figure("restart_peak_rss_mb", peakResidentMb());
    figure("restart_channels", double(run.player.controller.totalChannelCount()));
    return 0;
}

int sessionMode(Run &run) {
    if (!run.startUp()) return 1;
    PlayerController &controller = run.player.controller;
    FrameLog &frames = *run.frames;
    controller.selectSection(ContentSection::liveTv);
    const ChannelListPtr channels = controller.filteredChannels();
    if (switchTo(run.player, frames, channels->front()) < 0) {
        Run::fail("the first channel did not play");
        return 1;
    }
    waitFor([&] { return monotonicNs() - run.processStart > 10'000'000'000LL; }, 20000);
    figure("rest_rss_mb", residentMb());

    for (int i = 1; i <= 8; ++i) {
        waitFor([] { return false; }, 1500);
        figure("switch_ms", switchTo(run.player, frames, (*channels)[std::size_t(i * 997)]));
    }

    // What the renderer alone costs the UI thread while the channel plays: the threaded render loop holds
    // it while a frame syncs, so under a software renderer every stall figure includes this.
    run.stalls.reset();
    waitFor([] { return false; }, 1500);
    figure("idle_playing_stall_ms", run.stalls.longestMs());

    run.stalls.reset();
    controller.setSearchQuery(QStringLiteral("news sport"), ContentSection::liveTv);
    waitFor([] { return false; }, 1500);
    figure("search_stall_ms", run.stalls.longestMs());
    figure("search_hits", double(controller.filteredChannels()->size()));
    controller.setSearchQuery(QString(), ContentSection::liveTv);
    waitFor([] { return false; }, 1500);

    const std::vector<SavedSourceRecord> sources = controller.savedSources();
    if (sources.size() >= 2) {
        figure("source_rss_before_mb", residentMb());
        double longest = 0;
        for (int i = 1; i <= 10; ++i) {
            const QString id = sources[std::size_t(i % 2)].sourceId();
            run.stalls.reset();
            async::runDetached(
                [](PlayerController &c, QString target) -> QCoro::Task<> {
                    co_await c.selectSavedSource(target);
                }(controller, id),
                [](QString) {});
            waitFor([&] { return controller.activeSourceId() == id && run.player.libraryLoaded(); }, 60000);
            waitFor([] { return false; }, 1000);
            longest = std::max(longest, run.stalls.longestMs());
            // Both libraries are held from here on: the controller keeps each visited source's.
            if (i == 2) figure("source_rss_round_trip_mb", residentMb());
        }
        waitFor([] { return false; }, 3000);
        figure("switch_source_stall_ms", longest);
        figure("source_rss_after_mb", residentMb());
    }

    controller.selectSection(ContentSection::liveTv);
    waitFor([] { return false; }, 1000);
    if (QQuickItem *list = findView(run.player.window, "channel_list_view"))
        reportScroll("channel_list", wheelToEnd(run.player.window, list, frames, 600));
    controller.selectSection(ContentSection::movies);
    waitFor([] { return false; }, 2000);
    if (QQuickItem *grid = findView(run.player.window, "movies_catalog_grid_view"))
        reportScroll("poster_grid", wheelToEnd(run.player.window, grid, frames, 600));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const int64_t spawned = qEnvironmentVariableIsSet("NIMBRAL_BENCH_SPAWN_NS")
                                ? qEnvironmentVariable("NIMBRAL_BENCH_SPAWN_NS").toLongLong()
                                : monotonicNs();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString playlistPath = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool known = mode == QStringLiteral("startup") || mode == QStringLiteral("session") ||
                       mode == QStringLiteral("restart") || mode == QStringLiteral("firstclick") || (mode == QStringLiteral("import") && !playlistPath.isEmpty());
    if (!known) {
        std::fputs("usage: app_speed_bench startup|session|firstclick|import <playlist>|restart "
                   "(run through bench/app_speed/run_app_speed.py)\n",
                   stderr);
        return 2;
    }
    WebEngineViewBackend::prepareApplication();
    QGuiApplication app(argc, argv);
    MpvLibrary::deferLoading();
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationName(app_identity::displayName());
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    Run run(spawned);
    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        if (mode == QStringLiteral("startup"))
            exitCode = startupMode(run);
        else if (mode == QStringLiteral("session"))
            exitCode = sessionMode(run);
        else if (mode == QStringLiteral("firstclick"))
            exitCode = firstClickMode(run);
        else if (mode == QStringLiteral("import"))
            exitCode = importMode(run, playlistPath);
        else
            exitCode = restartMode(run);
        QGuiApplication::quit();
    });
    QGuiApplication::exec();
    return exitCode;
}
