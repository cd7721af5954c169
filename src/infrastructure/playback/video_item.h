#pragma once

#include "infrastructure/playback/mpv_video_output.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <memory>

namespace nimbral {

class FrameRelay;

// The Qt Quick item that shows the engine's video output. It renders only while it is shown (visible,
// non-zero size), and the engine holds loads back until its render context exists, so the stage keeps it
// in the scene from start-up and covers it rather than hiding it.
class VideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    Q_PROPERTY(nimbral::MpvVideoOutput *output READ output WRITE setOutput NOTIFY outputChanged)
public:
    explicit VideoItem(QQuickItem *parent = nullptr);
    ~VideoItem() override;

    MpvVideoOutput *output() const { return m_output; }
    void setOutput(MpvVideoOutput *output);

    // Read by the renderer while the GUI thread is blocked.
    std::shared_ptr<MpvRenderLink> renderLink() const;
    bool isPictureShown() const;

    Renderer *createRenderer() const override;

signals:
    void outputChanged();

private:
    QPointer<MpvVideoOutput> m_output;
    std::shared_ptr<FrameRelay> m_relay;
};

} // namespace nimbral
