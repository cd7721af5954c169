/*
 * Loads an endlessly animated scene, collects the batches of frame stamps the listener hands over,
 * and checks their order, their thread and that they stop once the listener is destroyed.
 */
#include "harness/frame_timing_listener.h"

#include "support/qml/qml_fixture.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::spinUntil;

class FrameTimingListenerTest : public testing::QmlFixture {};

// A scene that changes every frame, so the window keeps rendering.
constexpr const char *kAnimatedScene = R"(
import QtQuick
Rectangle {
    width: 200; height: 120; color: "#202020"
    Rectangle { width: 40; height: 40; color: "#3080ff"; NumberAnimation on x { from: 0; to: 160; duration: 400; loops: Animation.Infinite } }
}
)";

TEST_F(FrameTimingListenerTest, HandsOverOrderedStampsOfEveryFrameOnTheGuiThreadUntilItGoes) {
    ASSERT_TRUE(load(kAnimatedScene, QSize(200, 120)));
    QList<FrameTiming> frames;
    // Sticky: one batch on a wrong thread keeps it true, whatever follows.
    bool offThread = false;
    auto listener = std::make_unique<FrameTimingListener>(view(), [&](const QList<FrameTiming> &batch) {
        offThread = offThread || QThread::currentThread() != QCoreApplication::instance()->thread();
        frames.append(batch);
    });
    ASSERT_TRUE(spinUntil([&frames] { return frames.size() >= 5; }));
    EXPECT_FALSE(offThread);
    // Starting at -1 lets a first frame end at 0; after that each end must be strictly later than
    // the one before.
    qint64 previousEnd = -1;
    for (const FrameTiming &frame : frames) {
        EXPECT_LE(frame.buildStartUs, frame.buildEndUs);
        EXPECT_LE(frame.buildEndUs, frame.rasterStartUs);
        EXPECT_LE(frame.rasterStartUs, frame.rasterEndUs);
        EXPECT_LT(previousEnd, frame.rasterEndUs);
        previousEnd = frame.rasterEndUs;
    }

    listener.reset();
    const qsizetype delivered = frames.size();
    // Two more frames and a pass of the event loop give a late batch the chance to arrive, which
    // would raise the count.
    ASSERT_TRUE(waitForFrame());
    ASSERT_TRUE(waitForFrame());
    QCoreApplication::processEvents();
    EXPECT_EQ(frames.size(), delivered);
}

} // namespace
} // namespace nimbral
