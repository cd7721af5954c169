/*
 * Ties a Qt Quick item to the output it shows. Changing the output moves the view count and the
 * repaint connection from the old one to the new, while drawing is left to a VideoRenderer that
 * shares the item's relay.
 */
#include "infrastructure/playback/video_item.h"

#include "infrastructure/playback/video_renderer.h"

namespace nimbral {

VideoItem::VideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent), m_relay(std::make_shared<FrameRelay>(this)) {}

VideoItem::~VideoItem() {
    // The renderer may still hold the relay, so updates arriving later must find no item.
    m_relay->forgetItem();
    if (m_output) m_output->detachView();
}

void VideoItem::setOutput(MpvVideoOutput *output) {
    if (output == m_output) return;
    if (m_output) {
        m_output->detachView();
        disconnect(m_output, nullptr, this, nullptr);
    }
    m_output = output;
    if (m_output) {
        m_output->attachView();
        connect(m_output, &MpvVideoOutput::pictureShownChanged, this, &QQuickItem::update);
    }
    emit outputChanged();
    update();
}

std::shared_ptr<MpvRenderLink> VideoItem::renderLink() const {
    return m_output ? m_output->renderLink() : nullptr;
}

bool VideoItem::isPictureShown() const {
    // Without an output there is no cleared picture to hide.
    return !m_output || m_output->isPictureShown();
}

QQuickFramebufferObject::Renderer *VideoItem::createRenderer() const {
    return new VideoRenderer(m_relay);
}

} // namespace nimbral
