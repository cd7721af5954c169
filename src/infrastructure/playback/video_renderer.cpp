#include "infrastructure/playback/video_renderer.h"

#include "infrastructure/playback/mpv_library.h"
#include "infrastructure/playback/mpv_video_output.h"
#include "infrastructure/playback/video_item.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <mpv/render_gl.h>

namespace nimbral {

namespace {

void *resolveGlFunction(void *, const char *name) {
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

} // namespace

void FrameRelay::onMpvUpdate(void *context) {
    auto *relay = static_cast<FrameRelay *>(context);
    std::lock_guard guard(relay->m_lock);
    if (relay->m_item) QMetaObject::invokeMethod(relay->m_item, &QQuickItem::update, Qt::QueuedConnection);
}

void FrameRelay::forgetItem() {
    std::lock_guard guard(m_lock);
    m_item = nullptr;
}

VideoRenderer::VideoRenderer(std::shared_ptr<FrameRelay> relay) : m_relay(std::move(relay)) {}

VideoRenderer::~VideoRenderer() {
    freeContext();
}

void VideoRenderer::synchronize(QQuickFramebufferObject *item) {
    // The GUI thread is blocked here, so the item's output can be read safely.
    auto *video = static_cast<VideoItem *>(item);
    m_pictureShown = video->isPictureShown();
    std::shared_ptr<MpvRenderLink> link = video->renderLink();
    if (link == m_link) return;
    freeContext();
    m_link = std::move(link);
}

QOpenGLFramebufferObject *VideoRenderer::createFramebufferObject(const QSize &size) {
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    return new QOpenGLFramebufferObject(size, format);
}

void VideoRenderer::render() {
    if (!m_context && m_link) createContext();
    if (!m_context) return;
    if (!m_pictureShown) {
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    QOpenGLFramebufferObject *target = framebufferObject();
    // A subtitle option written since the last frame takes effect when the drawing size changes.
    const int subtitleStyleRevision = m_link->subtitleStyleRevision();
    const int shorter = subtitleStyleRevision != m_subtitleStyleRevision && target->height() > 1 ? 1 : 0;
    m_subtitleStyleRevision = subtitleStyleRevision;
    mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height() - shorter, 0};
    int flipY = 0; // this framebuffer object is already the right way up
    // While the picture is cleared the frames are still taken, unseen: libmpv's video output waits for each
    // frame it hands over to be taken.
    int skip = m_pictureShown ? 0 : 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                 {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    MpvLibrary::api().render_context_render(m_context, params);
    QQuickOpenGLUtils::resetOpenGLState(); // libmpv leaves GL state changed
}

void VideoRenderer::createContext() {
    mpv_opengl_init_params gl{&resolveGlFunction, nullptr};
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (MpvLibrary::api().render_context_create(&m_context, m_link->core().get(), params) < 0) {
        m_context = nullptr;
        return;
    }
    MpvLibrary::api().render_context_set_update_callback(m_context, &FrameRelay::onMpvUpdate, m_relay.get());
    m_link->renderContextCreated();
}

void VideoRenderer::freeContext() {
    if (!m_context) return;
    MpvLibrary::api().render_context_free(m_context); // the link still holds the player
    m_context = nullptr;
    m_link->renderContextFreed();
}

} // namespace nimbral
