#pragma once

#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/stage/stage_host.h"
#include "presentation/widgets/stage/stage_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/manual_timer_source.h"

#include <QCoreApplication>
#include <QStringList>
#include <memory>
#include <vector>

namespace nimbral::testing {

// A host that records which of its operations the stage called.
class RecordingStageHost final : public StageHost {
public:
    QStringList calls;

    void openAudioTracks() override { calls << QStringLiteral("openAudioTracks"); }
    void openSubtitleTracks() override { calls << QStringLiteral("openSubtitleTracks"); }
    void toggleFullscreen() override { calls << QStringLiteral("toggleFullscreen"); }
    void toggleDesktopPip() override { calls << QStringLiteral("toggleDesktopPip"); }
    void restoreFromMiniOrPip() override { calls << QStringLiteral("restoreFromMiniOrPip"); }
    void closeMiniOrPip() override { calls << QStringLiteral("closeMiniOrPip"); }
    void startWindowDrag() override { calls << QStringLiteral("startWindowDrag"); }
    void startWindowResize(int) override { calls << QStringLiteral("startWindowResize"); }
    void resizePipWindowByDelta(int, QPointF) override { calls << QStringLiteral("resizePipWindowByDelta"); }
    void endWindowResize() override { calls << QStringLiteral("endWindowResize"); }
    void stepPipWindowSize(bool) override { calls << QStringLiteral("stepPipWindowSize"); }
    bool canMakePipSmaller() const override { return false; }
    bool canMakePipLarger() const override { return false; }
};

// The stage's view model over a controller on fakes, with its own manual timers. Without a language bridge
// of the caller's it reads the given language (English by default) from its own.
struct StageRig {
    explicit StageRig(L10nBridge *bridge = nullptr) : StageRig(bridge, QLocale(QLocale::English)) {}
    explicit StageRig(const QLocale &locale) : StageRig(nullptr, locale) {}
    StageRig(L10nBridge *bridge, const QLocale &locale)
        : l10n(bridge ? *bridge : *(ownL10n = std::make_unique<L10nBridge>(locale))) {}

    // The controller on the rig's fake engine, or on another one.
    PlayerControllerPeer &controller() { return rig.controller(); }

    // On the rig's manual timers, or on others.
    StageViewModel &build() { return build(timers); }
    StageViewModel &build(PlaybackTimerSource &timerSource) {
        vm = std::make_unique<StageViewModel>(rig.controller(), home, l10n, host, timerSource,
                                              [this](ChannelPtr channel) { guideOpenedFor.push_back(channel); });
        return *vm;
    }
    // Lets the queued recomputes run.
    static void settle() { QCoreApplication::processEvents(); }

    ControllerRig rig;
    std::unique_ptr<L10nBridge> ownL10n;
    L10nBridge &l10n;
    HomeScreenState home;
    RecordingStageHost host;
    ManualTimerSource timers;
    std::vector<ChannelPtr> guideOpenedFor;
    std::unique_ptr<StageViewModel> vm;
};

} // namespace nimbral::testing
