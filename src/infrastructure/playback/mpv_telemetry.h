#pragma once

#include "domain/playback/playback_snapshot.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace nimbral {

// The decoding and presentation statistics one telemetry sample folds into the snapshot.
struct MpvTelemetry {
    // Read in this order, as strings ("" when libmpv cannot supply one).
    static constexpr std::array<std::u16string_view, 11> kPropertyNames{u"video-codec",
                                                                        u"hwdec",
                                                                        u"hwdec-current",
                                                                        u"video-params/pixelformat",
                                                                        u"container-fps",
                                                                        u"estimated-vf-fps",
                                                                        u"display-fps",
                                                                        u"vo-drop-frame-count",
                                                                        u"decoder-frame-drop-count",
                                                                        u"vo-delayed-frame-count",
                                                                        u"mistimed-frame-count"};

    std::optional<QString> videoCodec;
    std::optional<QString> hwdecConfig;
    QString hwdecMode; // "software" when libmpv decodes without hardware
    std::optional<QString> pixelFormat;
    std::optional<double> sourceFps;
    std::optional<double> decodedFps;
    std::optional<double> displayFps;
    int64_t droppedFrames = 0;
    int64_t decoderDroppedFrames = 0;
    int64_t voDelayedFrames = 0;
    std::optional<int64_t> mistimedFrames;

    // `texts` holds the values of kPropertyNames in order.
    static MpvTelemetry fromPropertyTexts(const QStringList &texts);

    bool matches(const PlaybackSnapshot &snapshot) const;
    PlaybackSnapshot::Changes asChanges() const;

    // The info line of a forced sample or a change of hardware decoding mode.
    QString logLine(const PlaybackSnapshot &snapshot) const;
};

} // namespace nimbral
