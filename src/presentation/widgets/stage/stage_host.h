#pragma once

#include <QPointF>

namespace nimbral {

// The home screen's own operations that the stage triggers: track selectors, fullscreen, picture-in-picture
// and its window chrome. The workspace, the dialog router and the view modes implement it.
class StageHost {
public:
    virtual ~StageHost() = default;

    virtual void openAudioTracks() = 0;
    virtual void openSubtitleTracks() = 0;
    virtual void toggleFullscreen() = 0;
    virtual void toggleDesktopPip() = 0;
    virtual void restoreFromMiniOrPip() = 0;
    virtual void closeMiniOrPip() = 0;
    virtual void startWindowDrag() = 0;
    // Edge codes are the window system's hit-test codes 10 to 17.
    virtual void startWindowResize(int edge) = 0;
    virtual void resizePipWindowByDelta(int edge, QPointF delta) = 0;
    virtual void endWindowResize() = 0;
    virtual void stepPipWindowSize(bool larger) = 0;
    // Read whenever the stage recomputes.
    virtual bool canMakePipSmaller() const = 0;
    virtual bool canMakePipLarger() const = 0;
};

// Does nothing and can step nowhere.
class NullStageHost final : public StageHost {
public:
    void openAudioTracks() override {}
    void openSubtitleTracks() override {}
    void toggleFullscreen() override {}
    void toggleDesktopPip() override {}
    void restoreFromMiniOrPip() override {}
    void closeMiniOrPip() override {}
    void startWindowDrag() override {}
    void startWindowResize(int) override {}
    void resizePipWindowByDelta(int, QPointF) override {}
    void endWindowResize() override {}
    void stepPipWindowSize(bool) override {}
    bool canMakePipSmaller() const override { return false; }
    bool canMakePipLarger() const override { return false; }
};

} // namespace nimbral
