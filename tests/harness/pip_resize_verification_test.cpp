/*
 * The scripted picture-in-picture run is played from start to end against fake playback and a
 * simulated window, and its traces are checked afterwards. PipRun does the whole run in its
 * constructor, so a test only reads what is left: log lines, files in the folder, the window's
 * state and the engine's open requests. The controller has to be initialized before the script
 * starts.
 */
#include "application/player_controller.h"
#include "harness/immediate_timer_source.h"
#include "harness/pip_resize_verification.h"
#include "infrastructure/desktop/simulated_desktop_pip_window_delegate.h"
#include "support/controller/controller_rig.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::ControllerRig;
using testing::ImmediateTimerSource;
using testing::runTask;

// The whole run on a controller of fakes and the simulated window, with time passing at once.
class PipRun {
public:
    // The members are declared further down but are already built when this body runs, so the
    // tools can refer to them.
    PipRun() {
        PlayerController &controller = rig.build();
        runTask(controller.initialize(false));
        QImage image(32, 20, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        // The tools hold references into this object and lambdas that capture it, so the run must
        // finish before the constructor returns; the longer wait limit leaves room for the many
        // steps.
        runTask(runPipResizeVerification(PipResizeVerificationTools{
                    .controller = controller,
                    .logger = rig.logger,
                    .timers = timers,
                    .framesDirectory = folder.path(),
                    .testStreamUrl = QStringLiteral("http://127.0.0.1:9/hls/index.m3u8"),
                    .pipWindow = [this]() -> DesktopPipWindowDelegate & { return window; },
                    .grab = [image] { return image; },
                }),
                nimbral::testing::kPatientWait);
    }

    QStringList frameLines() const {
        QStringList found;
        // The prefix test drops the verifier's other messages, which share the tag, so an index in
        // the result equals the frame number.
        for (const SafeLogEntry &entry : rig.logger.entries())
            if (entry.tag() == QStringLiteral("PipResizeVerifier") && entry.message().startsWith(u"Frame "))
                found.append(entry.message());
        return found;
    }

    ControllerRig rig;
    ImmediateTimerSource timers;
    SimulatedDesktopPipWindowDelegate window;
    QTemporaryDir folder;
};

TEST(PipResizeVerificationTest, DrivesTheScriptThroughTheThreeItemsAndRecordsEveryStep) {
    PipRun run;
    const QStringList lines = run.frameLines();
    // This must stop the test on a mismatch, since the table below indexes up to 25.
    ASSERT_EQ(lines.size(), 26) << lines.join(u'\n').toStdString();
    // The right edge stays at 1896 and the bottom at 1016 in each of these rows. Frame 0 gives
    // 1456+440 and 768+248; frame 11, at the minimum size, gives 1576+320 and 836+180. A resize
    // that let the anchored corner drift would break these sums.
    const std::pair<int, const char *> expected[] = {
        {0, "Frame 000 [Live TV PiP | Initial 440x248 (16:9)]: bounds=1456,768 440x248"},
        {5, "Frame 005 [Live TV PiP | Drag Left Edge (Wider Letterboxed)]: bounds=1316,768 580x248"},
        {9, "Frame 009 [Live TV PiP | Drag Top-Left Corner Inward]: bounds=1524,836 372x180"},
        {11, "Frame 011 [Live TV PiP | Top-Left Corner at Min 320x180 (0px Drift)]: bounds=1576,836 320x180"},
        {12, "Frame 012 [Movie PiP | Movie PiP at 320x180]: bounds=1576,836 320x180"},
        {22, "Frame 022 [Movie PiP | Drag Top Edge (Letterboxed 16:9)]: bounds=1336,612 560x404"},
        {23, "Frame 023 [Series PiP | Series Episode PiP]: bounds=1336,612 560x404"},
        {24, "Frame 024 [Series PiP | Step Smaller Preset (440x248)]: bounds=1356,712 540x304"},
        {25, "Frame 025 [Series PiP | Step Larger Preset (540x304)]: bounds=1256,656 640x360"},
    };
    for (const auto &[index, line] : expected)
        EXPECT_EQ(lines[index], QString::fromLatin1(line));

    // One PNG for each of the 26 frames, plus telemetry.json.
    EXPECT_EQ(QDir(run.folder.path()).entryList(QDir::Files).size(), 27);
    EXPECT_TRUE(QFile::exists(run.folder.filePath(QStringLiteral("telemetry.json"))));
    EXPECT_FALSE(run.window.currentPipWindowBounds());
    const QStringList opened = [&run] {
        QStringList names;
        // A request without a channel adds an empty string, so it shows up as a mismatch instead
        // of a null access.
        for (const PlaybackRequest &request : run.rig.engine.openRequests)
            names.append(request.channel() ? request.channel()->streamUrl() : QString());
        return names;
    }();
    // Exactly three opens are allowed, so resizing must not reopen the stream; the mode in the
    // query tells the items apart.
    EXPECT_EQ(opened, QStringList({"http://127.0.0.1:9/hls/index.m3u8?mode=live",
                                   "http://127.0.0.1:9/hls/index.m3u8?mode=movie",
                                   "http://127.0.0.1:9/hls/index.m3u8?mode=series"}));
    EXPECT_FALSE(run.rig.controller().isDesktopPipMode());
}

} // namespace
} // namespace nimbral
