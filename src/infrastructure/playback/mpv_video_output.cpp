/*
 * Carries render-context news from the render thread to the output's thread and keeps the counts
 * behind isWaitingForRenderContext. The link reports through queued calls, so the counters are not
 * touched by the render thread. The output enters itself in the link when built and withdraws when
 * destroyed, both under the link's lock.
 */
#include "infrastructure/playback/mpv_video_output.h"

namespace nimbral {

void MpvRenderLink::renderContextCreated() {
    post(&MpvVideoOutput::onRenderContextCreated);
}

void MpvRenderLink::renderContextFreed() {
    post(&MpvVideoOutput::onRenderContextFreed);
}

void MpvRenderLink::post(void (MpvVideoOutput::*method)()) {
    std::lock_guard guard(m_lock);
    // Queued while the lock is held, so the destructor cannot clear the pointer between the test
    // and the call.
    if (m_output) QMetaObject::invokeMethod(m_output, method, Qt::QueuedConnection);
}

MpvVideoOutput::MpvVideoOutput(std::shared_ptr<mpv_handle> core)
    : m_link(std::make_shared<MpvRenderLink>(std::move(core))) {
    std::lock_guard guard(m_link->m_lock);
    m_link->m_output = this;
}

MpvVideoOutput::~MpvVideoOutput() {
    std::lock_guard guard(m_link->m_lock);
    m_link->m_output = nullptr;
}

void MpvVideoOutput::attachView() {
    ++m_attachedViews;
}

void MpvVideoOutput::detachView() {
    if (m_attachedViews > 0) --m_attachedViews;
}

void MpvVideoOutput::clearPicture() {
    if (!m_pictureShown) return;
    m_pictureShown = false;
    emit pictureShownChanged();
}

void MpvVideoOutput::showPicture() {
    if (m_pictureShown) return;
    m_pictureShown = true;
    emit pictureShownChanged();
}

void MpvVideoOutput::onRenderContextCreated() {
    // Counted before the signal, so a listener that asks isWaitingForRenderContext gets false.
    ++m_renderContexts;
    emit renderContextReady();
}

void MpvVideoOutput::onRenderContextFreed() {
    if (m_renderContexts > 0) --m_renderContexts;
}

} // namespace nimbral
