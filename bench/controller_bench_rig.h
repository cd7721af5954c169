#pragma once

#include "application/player_controller.h"
#include "core/logging/safe_logger.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/playlist_loader.h"
#include "infrastructure/storage/source_vault_storage.h"

#include <QTemporaryDir>

#include <memory>

// A controller built the way the start-up builds it, over a vault in a temporary directory, for benchmarks
// of controller work on the UI thread.
namespace nimbral::bench {

// The controller only subscribes to the engine here; nothing plays.
class SilentEngine final : public PlaybackEngine {
public:
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> open(PlaybackRequest) override { co_return; }
    QCoro::Task<> play() override { co_return; }
    QCoro::Task<> pause() override { co_return; }
    QCoro::Task<> togglePlayPause() override { co_return; }
    QCoro::Task<> stop() override { co_return; }
    QCoro::Task<> seek(std::chrono::microseconds) override { co_return; }
    QCoro::Task<> setVolume(double) override { co_return; }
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
};

// `Controller` is a PlayerController subclass that opens what the benchmark needs.
template <typename Controller> struct ControllerBenchRig {
    QTemporaryDir root;
    SafeLogger logger{std::nullopt, false};
    SilentEngine engine;
    M3uParser parser;
    PlaylistLoader loader{parser, logger};
    SourceVaultStorage vault{logger, root.path() + "/vault",
                             std::make_shared<const DataProtector>(root.path() + "/vault.key")};
    Controller controller{logger, engine, loader, vault};
};

} // namespace nimbral::bench
