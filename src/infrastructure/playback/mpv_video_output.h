#pragma once

#include "domain/playback/video_output.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <mutex>

struct mpv_handle;

namespace nimbral {

class MpvVideoOutput;

// What the video item's renderer (render thread) shares with the output (UI thread): the player, and a
// way to tell the output that a render context came or went.
class MpvRenderLink {
public:
    explicit MpvRenderLink(std::shared_ptr<mpv_handle> core) : m_core(std::move(core)) {}

    const std::shared_ptr<mpv_handle> &core() const { return m_core; }

    // Any thread; the output hears of it on the UI thread, if it still exists.
    void renderContextCreated();
    void renderContextFreed();

    // libmpv 0.35 reads its subtitle options again only when the size it draws at changes. A renderer that
    // sees a new revision draws one frame a pixel shorter, so a new margin or size shows at once.
    void subtitleStyleChanged() { ++m_subtitleStyleRevision; }
    int subtitleStyleRevision() const { return m_subtitleStyleRevision.load(); }

private:
    friend class MpvVideoOutput;
    void post(void (MpvVideoOutput::*method)());

    std::shared_ptr<mpv_handle> m_core;
    std::atomic<int> m_subtitleStyleRevision = 0;
    std::mutex m_lock;
    MpvVideoOutput *m_output = nullptr; // cleared by ~MpvVideoOutput
};

// The engine's video output: the player that video items render through libmpv's render API. While a
// view is attached, libmpv cannot load a file before that view has made its render context, so the
// engine waits for renderContextReady before loading.
class MpvVideoOutput final : public QObject, public VideoOutput {
    Q_OBJECT
public:
    explicit MpvVideoOutput(std::shared_ptr<mpv_handle> core);
    ~MpvVideoOutput() override;

    const std::shared_ptr<mpv_handle> &core() const { return m_link->core(); }
    const std::shared_ptr<MpvRenderLink> &renderLink() const { return m_link; }

    // Called by the views that render this output (UI thread).
    void attachView();
    void detachView();

    // A view is attached and none of its render contexts exists yet.
    bool isWaitingForRenderContext() const { return m_attachedViews > 0 && m_renderContexts == 0; }

    // The stream on show is being stopped: the views draw black until showPicture. Until libmpv drops its
    // video output, any frame it hands over may be the old stream's: its last frame redrawn after the
    // stop, or one it decoded just before.
    void clearPicture();
    // A stream opened after the clear has loaded. libmpv went idle in between and dropped its video output
    // with every frame the old stream left, so it now draws the new stream's frames or nothing.
    void showPicture();
    bool isPictureShown() const { return m_pictureShown; }

signals:
    // A render context was created; loads may go out.
    void renderContextReady();
    void pictureShownChanged();

private:
    friend class MpvRenderLink;
    void onRenderContextCreated();
    void onRenderContextFreed();

    std::shared_ptr<MpvRenderLink> m_link;
    int m_attachedViews = 0;
    int m_renderContexts = 0;
    bool m_pictureShown = true; // nothing loaded yet: libmpv draws black
};

} // namespace nimbral
