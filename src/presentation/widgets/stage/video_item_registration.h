#pragma once

#include "infrastructure/playback/mpv_video_output.h"
#include "infrastructure/playback/video_item.h"

#include <QObject>
#include <QtQmlIntegration>

namespace nimbral {

// The engine's video item and output live below the presentation layer; these make them types of the
// Nimbral module, so the stage can create the item and hand it the output.
struct VideoItemForeign {
    Q_GADGET
    QML_FOREIGN(nimbral::VideoItem)
    QML_NAMED_ELEMENT(VideoItem)
};

struct MpvVideoOutputForeign {
    Q_GADGET
    QML_FOREIGN(nimbral::MpvVideoOutput)
    QML_ANONYMOUS
};

} // namespace nimbral
