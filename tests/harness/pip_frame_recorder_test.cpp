/*
 * These tests check how a frames folder is cleared before a run and how the recorder then fills
 * it, using real temporary directories. RecorderRun scripts the recorder's two sources: a capture
 * waits on the timer source, then reads the bounds and the image through callbacks. A rendered
 * capture leaves a PNG, a log line and a row that is held until writeTelemetry puts it into
 * telemetry.json. The tests compare these outputs with one another's numbering and rounding.
 */
#include "core/logging/safe_logger.h"
#include "harness/immediate_timer_source.h"
#include "harness/pip_frame_recorder.h"
#include "harness/pip_frames_folder.h"
#include "support/qstring_print.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::ImmediateTimerSource;
using testing::runTask;

// Hidden and system entries are included so that no leftover escapes the comparison, and sorting
// by name lets callers compare whole lists.
QStringList folderEntries(const QString &path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

void touch(const QString &path) {
    QFile file(path);
    // ASSERT_TRUE returns from this helper only, which is why it must return void; the calling
    // test carries on after a failure here.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

TEST(PipFramesFolderTest, RemovesOnlyAnEarlierRunsFramesAndTelemetry) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("frames"));
    QDir().mkpath(folder + QStringLiteral("/keep_me"));
    // A directory with a frame's name has to survive, so the cleanup cannot go by the name alone.
    QDir().mkpath(folder + QStringLiteral("/frame_004.png"));
    for (const char *name : {"notes.txt", "frame_030.png", "telemetry.json", "frame_1.png", "frame_0001.png",
                             "frame_030.png.bak", "Frame_031.png"})
        touch(folder + QLatin1Char('/') + QString::fromLatin1(name));
    // A link named like a frame is neither followed nor removed, and its target stays.
    const QString outside = root.filePath(QStringLiteral("precious.png"));
    touch(outside);
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/frame_005.png")));

    preparePipFramesDirectory(folder);

    // Of the seven files only frame_030.png and telemetry.json go. The others miss the pattern:
    // frame_1.png has one digit, frame_0001.png has four, the .bak name has a suffix and
    // Frame_031.png a capital, which also sorts it first.
    EXPECT_EQ(folderEntries(folder), QStringList({"Frame_031.png", "frame_0001.png", "frame_004.png", "frame_005.png",
                                                  "frame_030.png.bak", "frame_1.png", "keep_me", "notes.txt"}));
    EXPECT_TRUE(QFile::exists(outside));
}

TEST(PipFramesFolderTest, CreatesAMissingFolderWithItsParentsAndFailsWhereAFileStands) {
    QTemporaryDir root;
    const QString nested = root.filePath(QStringLiteral("a/b/frames"));
    preparePipFramesDirectory(nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());

    const QString file = root.filePath(QStringLiteral("plain"));
    touch(file);
    EXPECT_THROW(preparePipFramesDirectory(file), std::exception);
}

// A recorder whose bounds and grab follow a script, one entry per capture.
class RecorderRun {
public:
    RecorderRun() : logger(std::nullopt, false) {}

    void capture(std::optional<QRectF> bounds, QImage image, const char *phase = "Phase",
                 const char *mode = "Live TV PiP") {
        // Both members must be set before the task runs, because the callbacks read them during
        // the capture.
        nextBounds = bounds;
        nextImage = std::move(image);
        runTask(recorder.capture(QString::fromLatin1(phase), QString::fromLatin1(mode)));
    }
    QStringList lines() const {
        QStringList found;
        for (const SafeLogEntry &entry : logger.entries())
            if (entry.tag() == QStringLiteral("PipResizeVerifier")) found.append(entry.message());
        return found;
    }

    QTemporaryDir folder;
    SafeLogger logger;
    ImmediateTimerSource timers;
    std::optional<QRectF> nextBounds;
    QImage nextImage;
    // Declared last because its initializer uses the folder, logger and timers above, and members
    // are built in declaration order.
    PipFrameRecorder recorder{
        folder.path(), PipFrameSources{.bounds = [this] { return nextBounds; }, .grab = [this] { return nextImage; }},
        logger, timers};
};

QImage picture(int width, int height) {
    // A new QImage holds uninitialized pixels, so it is filled before use.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

TEST(PipFrameRecorderTest, NumbersWrittenFramesWithoutGapsAndRecordsTheirRectangles) {
    RecorderRun run;
    run.capture(QRectF(1456, 768, 440, 248), picture(64, 40), "Initial 440x248 (16:9)");
    // A null image writes no file and uses up no number, so the next capture becomes frame 001.
    run.capture(QRectF(1, 1, 320, 180), QImage(), "Not rendered");
    // Halves round away from zero: -0.5 becomes -1, 1315.5 becomes 1316 and 579.5 becomes 580,
    // while 247.4 drops to 247.
    run.capture(QRectF(-0.5, 1315.5, 579.5, 247.4), picture(64, 40), "Rounded", "Movie PiP");
    run.capture(std::nullopt, picture(80, 50), "Left picture-in-picture");

    // Four waits for three frames: the capture without an image waited its 90 ms too.
    EXPECT_EQ(run.timers.intervals, std::vector<std::chrono::milliseconds>(4, std::chrono::milliseconds(90)));
    EXPECT_EQ(folderEntries(run.folder.path()), QStringList({"frame_000.png", "frame_001.png", "frame_002.png"}));
    EXPECT_EQ(QImage(run.folder.filePath(QStringLiteral("frame_002.png"))).size(), QSize(80, 50));
    EXPECT_EQ(run.recorder.frameCount(), 3);
    EXPECT_EQ(run.lines(),
              QStringList({"Frame 000 [Live TV PiP | Initial 440x248 (16:9)]: bounds=1456,768 440x248",
                           "Frame 001 [Movie PiP | Rounded]: bounds=-1,1316 580x247",
                           "Frame 002 [Live TV PiP | Left picture-in-picture]: bounds=null,null nullxnull"}));

    run.recorder.writeTelemetry();
    // The comparison is by bytes, so key order, indentation and the missing final newline are part
    // of the format. Frame 2 had no bounds: its log line says null, but its row takes the image's
    // 80x50 as the size and 1200,600 as the position.
    EXPECT_EQ(testing::readFileBytes(run.folder.filePath(QStringLiteral("telemetry.json"))), QByteArray(R"json([
  {
    "frame": 0,
    "phase": "Initial 440x248 (16:9)",
    "mode": "Live TV PiP",
    "left": 1456,
    "top": 768,
    "width": 440,
    "height": 248
  },
  {
    "frame": 1,
    "phase": "Rounded",
    "mode": "Movie PiP",
    "left": -1,
    "top": 1316,
    "width": 580,
    "height": 247
  },
  {
    "frame": 2,
    "phase": "Left picture-in-picture",
    "mode": "Live TV PiP",
    "left": 1200,
    "top": 600,
    "width": 80,
    "height": 50
  }
])json"));
}

} // namespace
} // namespace nimbral
