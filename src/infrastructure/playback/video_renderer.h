#pragma once

#include <QQuickFramebufferObject>
#include <memory>
#include <mutex>

struct mpv_render_context;

namespace nimbral {

class MpvRenderLink;

// Carries libmpv's "new frame" callback (any thread) to the item (UI thread) while the item exists.
class FrameRelay {
public:
    explicit FrameRelay(QQuickItem *item) : m_item(item) {}

    static void onMpvUpdate(void *context);
    void forgetItem(); // by the item's destructor

private:
    std::mutex m_lock;
    QQuickItem *m_item;
};

// Draws the player's frames into the item's framebuffer object on the render thread. It owns the render
// context and frees it with the GL context current and before the player, which it co-owns for that.
class VideoRenderer final : public QQuickFramebufferObject::Renderer {
public:
    explicit VideoRenderer(std::shared_ptr<FrameRelay> relay);
    ~VideoRenderer() override;

    void synchronize(QQuickFramebufferObject *item) override;
    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override;
    void render() override;

private:
    void createContext();
    void freeContext();

    std::shared_ptr<FrameRelay> m_relay;
    std::shared_ptr<MpvRenderLink> m_link; // the output the item shows, taken at each synchronisation
    mpv_render_context *m_context = nullptr;
    int m_subtitleStyleRevision = 0; // the link's, as last drawn
    bool m_pictureShown = true; // taken at each synchronisation; black otherwise
};

} // namespace nimbral
