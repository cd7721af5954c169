#pragma once

#include "infrastructure/desktop/desktop_pip_window_delegate.h"

#include <cstdint>

namespace nimbral {

// Picture-in-picture without a window: the same state and geometry on a simulated 1920 x 1040 screen in
// logical pixels, with counters a driver can observe. Every asynchronous operation completes at once.
class SimulatedDesktopPipWindowDelegate final : public DesktopPipWindowDelegate {
public:
    static constexpr QRectF screenWorkArea{0, 0, 1920, 1040};
    static constexpr double defaultPlacementMargin = 24;
    static constexpr double stepPlacementMargin = 8;
    static constexpr QPointF dragShift{-20, -20};

    QCoro::Task<bool> enterPipWindow(std::optional<QRectF> preferredLogicalBounds = std::nullopt) override;
    QCoro::Task<bool> exitPipWindow(bool activateWindow) override;
    void startWindowDrag() override;
    void startWindowResize(int edge) override;
    void resizePipWindowByDelta(int edge, QPointF delta) override;
    void endWindowResize() override;
    // No window system changes anything here: the listener is never called.
    void setSystemBoundsListener(std::function<void()>) override {}
    QCoro::Task<bool> stepPipWindowSize(bool larger) override;

    bool canMakePipSmaller() const override;
    bool canMakePipLarger() const override;
    std::optional<QRectF> currentPipWindowBounds() const override { return _currentBounds; }
    std::optional<QRectF> rememberedPipLogicalBounds() const override { return _rememberedBounds; }

    int64_t enterCount() const { return _enterCount; }
    int64_t exitCount() const { return _exitCount; }
    int64_t dragCount() const { return _dragCount; }
    int64_t resizeCount() const { return _resizeCount; }

private:
    bool _enter(std::optional<QRectF> preferredLogicalBounds);
    bool _exit();
    bool _step(bool larger);
    void _setBounds(QRectF bounds);

    bool _isActive = false;
    std::optional<QRectF> _currentBounds;
    std::optional<QRectF> _rememberedBounds;
    std::optional<QRectF> _resizeStartBounds;
    QPointF _resizeAccumulatedDelta;
    std::optional<int> _resizeEdge;
    int64_t _enterCount = 0;
    int64_t _exitCount = 0;
    int64_t _dragCount = 0;
    int64_t _resizeCount = 0;
};

} // namespace nimbral
