/*
 * Checks that a caller holding only a PlaybackEngine reference gets the snapshots a concrete
 * engine publishes. A minimal engine keeps its state in one snapshot: setVolume changes it
 * silently, and stop publishes it. The test subscribes first, runs both calls and then looks at
 * what arrived.
 */
#include "domain/playback/playback_engine.h"

#include "support/run_task.h"

#include <gtest/gtest.h>
#include <vector>

namespace nimbral {
namespace {

// The smallest engine: stop publishes the idle state, keeping the volume.
class IdleEngine final : public PlaybackEngine {
public:
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> open(PlaybackRequest) override { co_return; }
    QCoro::Task<> play() override { co_return; }
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> togglePlayPause() override { co_return; }
    QCoro::Task<> stop() override {
        // Starting from a default snapshot drops the playing status that setVolume stored; only
        // the volume is carried over.
        m_current = PlaybackSnapshot().copyWith({.volume = m_current.volume()});
        snapshots().publish(m_current);
        co_return;
    }
    QCoro::Task<> seek(std::chrono::microseconds) override { co_return; }
    QCoro::Task<> setVolume(double volume) override {
        m_current = m_current.copyWith({.status = PlaybackStatus::playing, .volume = volume});
        co_return;
    }
    QCoro::Task<> setMuted(bool) override { co_return; }
    QCoro::Task<> toggleMute() override { co_return; }
    QCoro::Task<> selectAudioTrack(MediaTrackInfo) override { co_return; }
    QCoro::Task<> selectSubtitleTrack(MediaTrackInfo) override { co_return; }
    QCoro::Task<> setSubtitleFontSize(double) override { co_return; }
    QCoro::Task<> setHardwareAccelerationEnabled(bool) override { co_return; }
    QCoro::Task<> setSubtitleLift(double) override { co_return; }
    void setDiagnosticsSamplingEnabled(bool) override {}
    bool diagnosticsSamplingEnabled() const override { return false; }
    std::shared_ptr<VideoOutput> videoController() const override { return nullptr; }

private:
    PlaybackSnapshot m_current;
};

// The controller subscribes once, through the interface, and sees a state before the call returns.
TEST(PlaybackEngineTest, SubscribersOfTheInterfaceStreamReceiveWhatTheEnginePublishes) {
    IdleEngine engine;
    PlaybackEngine &player = engine;
    std::vector<PlaybackSnapshot> seen;
    // The subscription has to be held in a variable, since destroying it ends delivery. It is
    // declared after seen, which its callback refers to, and so is destroyed first.
    auto subscription = player.snapshots().subscribe([&](const PlaybackSnapshot &s) { seen.push_back(s); });

    testing::runTask(player.setVolume(40.0));
    testing::runTask(player.stop());

    // Just one, because setVolume does not publish; the ASSERT also guards the seen[0] accesses
    // below.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status(), PlaybackStatus::idle);
    // 40 rather than the default 85 shows that the volume set earlier survived the reset.
    EXPECT_EQ(seen[0].volume(), 40.0);
    EXPECT_EQ(player.videoController(), nullptr);
}

} // namespace
} // namespace nimbral
