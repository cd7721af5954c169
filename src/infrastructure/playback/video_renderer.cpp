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
    std::shared_ptr<MpvRenderLink> link = static_cast<VideoItem *>(item)->renderLink();
    if (link == m_link) return;
    freeContext();
    m_link = std::move(link);
    m_pictureGeneration = m_link ? m_link->pictureGeneration() : 0;
    m_awaitingFrame = false;
}

QOpenGLFramebufferObject *VideoRenderer::createFramebufferObject(const QSize &size) {
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    return new QOpenGLFramebufferObject(size, format);
}

void VideoRenderer::render() {
    if (!m_context && m_link) createContext();
    if (!m_context) return;
    const MpvApi &api = MpvLibrary::api();
    const uint64_t generation = m_link->pictureGeneration();
    if (generation != m_pictureGeneration) {
        m_pictureGeneration = generation;
        m_awaitingFrame = true;
    }
    if (m_awaitingFrame) {
        if (!(api.render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME)) {
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        m_awaitingFrame = false;
    }
    QOpenGLFramebufferObject *target = framebufferObject();
    mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height(), 0};
    int flipY = 0; // this framebuffer object is already the right way up
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo}, {MPV_RENDER_PARAM_FLIP_Y, &flipY}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    api.render_context_render(m_context, params);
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
