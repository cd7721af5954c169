/*
 * Loads the real VideoStage page over a StageRig and checks with mouse events that dragging the
 * seek slider keeps the controls visible when the auto-hide timer fires. The rig must be built and
 * have a seekable stream before the page loads, since the page takes the rig's view model as a
 * required property.
 */
#include "presentation/widgets/stage/stage_view_model.h"

#include "presentation/nimbral_qml_fixture.h"
#include "presentation/widgets/stage/auto_hide_timer.h"
#include "stage_rig.h"
#include "support/controller/playback_fixtures.h"

#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using namespace std::chrono_literals;
using testing::kAutoHideTimer;
using testing::StageRig;

// The stage with its own bar and cards.
const QByteArray kStageWithBarPage = R"(
import QtQuick
import Nimbral
VideoStage {
    required property StageViewModel stageModel
    model: stageModel
}
)";

class TransportBarOnStageTest : public testing::NimbralQmlFixture {
protected:
    // The order follows who refers to whom. The page uses the stage's view model, and the stage
    // keeps a reference to the services' language bridge. So the stage is released after the QML
    // teardown but before the services' own.
    void TearDown() override {
        testing::QmlFixture::TearDown();
        m_stage.reset();
        NimbralQmlFixture::TearDown();
    }

    std::unique_ptr<StageRig> m_stage;
};

TEST_F(TransportBarOnStageTest, ASeekDragKeepsTheControlsPastTheAutoHide) {
    // Sharing the services' bridge gives the page and the view model one language source.
    m_stage = std::make_unique<StageRig>(&services().l10n());
    StageRig &stage = *m_stage;
    testing::PlayerControllerPeer &controller = stage.rig.build();
    controller.m_activeVodContext = testing::movieContext();
    // A stream that is not live and lasts 100 seconds gives the slider a range, so it is enabled.
    stage.rig.engine.publish(testing::snapshotOf(testing::liveChannel(QStringLiteral("m1")), PlaybackStatus::playing,
                                                 {.isLiveStream = false, .duration = 100s}));
    StageViewModel &vm = stage.build();
    ASSERT_TRUE(load(kStageWithBarPage, QSize(1280, 720), {{"stageModel", QVariant::fromValue(&vm)}}));
    waitForFrame();

    QQuickItem *slider = item(QStringLiteral("stage_seek_slider"));
    ASSERT_TRUE(slider && slider->isVisible() && slider->isEnabled());
    const QPoint at = slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2)).toPoint();
    QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, at);
    // The result is ignored: whether or not a timer is pending during the drag, the controls have
    // to stay.
    stage.timers.fire(kAutoHideTimer);
    EXPECT_TRUE(vm.flags().controlsShown) << "a drag holds the controls";

    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, at);
    // Here a timer must be pending, because releasing the slider has to start the hiding again.
    ASSERT_TRUE(stage.timers.fire(kAutoHideTimer));
    EXPECT_FALSE(vm.flags().controlsShown) << "they hide again once the drag ends";
}

} // namespace
} // namespace nimbral
