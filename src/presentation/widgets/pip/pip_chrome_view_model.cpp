/*
 * Stands between the picture-in-picture window's QML and the actions given at construction. State
 * flows in through setState and out through stateChanged; commands from the window go the other
 * way, to one action each. Play, retry and the two size steps check the current state first, while
 * the other commands are passed on as they come.
 */
#include "presentation/widgets/pip/pip_chrome_view_model.h"

#include "presentation/widgets/pip/pip_resize_handles.h"

#include <QVariantMap>

namespace nimbral {

PipChromeViewModel::PipChromeViewModel(PipChromeActions actions, QObject *parent)
    : QObject(parent), m_actions(std::move(actions)) {}

void PipChromeViewModel::setState(PipChromeState state) {
    // An equal state ends here, so frequent recomputing does not make the bindings evaluate again.
    if (state == m_state) return;
    m_state = std::move(state);
    emit stateChanged();
}

// Packs each handle into a map that QML can read by key. The result depends on the given size
// alone and no signal announces it, so the caller must ask again with the new size after a resize.
QVariantList PipChromeViewModel::resizeHandles(double width, double height) const {
    QVariantList handles;
    for (const PipResizeHandle &handle : pipResizeHandleRects(width, height)) {
        handles.append(QVariantMap{{QStringLiteral("x"), handle.rect.x()},
                                   {QStringLiteral("y"), handle.rect.y()},
                                   {QStringLiteral("width"), handle.rect.width()},
                                   {QStringLiteral("height"), handle.rect.height()},
                                   {QStringLiteral("code"), handle.code},
                                   {QStringLiteral("key"), QString::fromLatin1(handle.key)},
                                   {QStringLiteral("cursor"), static_cast<int>(handle.cursor)}});
    }
    return handles;
}

void PipChromeViewModel::playPause() {
    // A hidden button does nothing, even if a key or a late click gets here. After an error on a
    // live stream, retry() is therefore the way to try again, as it looks at errorShown instead.
    if (!m_state.playPause.shown) return;
    if (m_state.playRetries)
        _call(m_actions.retry);
    else
        _call(m_actions.togglePlayPause);
}

void PipChromeViewModel::toggleMute() {
    _call(m_actions.toggleMute);
}

void PipChromeViewModel::setVolume(double volume) {
    _call(m_actions.setVolume, volume);
}

void PipChromeViewModel::retry() {
    if (m_state.errorShown) _call(m_actions.retry);
}

void PipChromeViewModel::returnToApp() {
    _call(m_actions.restoreFromMiniOrPip);
}

void PipChromeViewModel::close() {
    _call(m_actions.closeMiniOrPip);
}

void PipChromeViewModel::stepSmaller() {
    // The flag passed on is the direction: false for smaller, true for larger.
    if (m_state.smaller.enabled) _call(m_actions.stepPipWindowSize, false);
}

void PipChromeViewModel::stepLarger() {
    if (m_state.larger.enabled) _call(m_actions.stepPipWindowSize, true);
}

void PipChromeViewModel::startWindowDrag() {
    _call(m_actions.startWindowDrag);
}

void PipChromeViewModel::startWindowResize(int edge) {
    _call(m_actions.startWindowResize, edge);
}

void PipChromeViewModel::resizeByDelta(int edge, double dx, double dy) {
    _call(m_actions.resizePipWindowByDelta, edge, dx, dy);
}

void PipChromeViewModel::endWindowResize() {
    _call(m_actions.endWindowResize);
}

} // namespace nimbral
