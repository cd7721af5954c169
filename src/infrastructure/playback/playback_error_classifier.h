#pragma once

#include "domain/playback/playback_error.h"
#include "domain/playback/playback_status.h"

#include <QString>

namespace nimbral {

// Turns the engine's error texts (already redacted) into the failures the user sees.
class PlaybackErrorClassifier {
public:
    // The first class whose keyword the lower-cased text contains: HTTP rejections, time-outs, then
    // format and codec trouble (fatal once a frame was shown, retryable before), else a generic
    // failure to open. `technicalDetails` is the text itself.
    static PlaybackError classify(const QString &sanitizedText, bool hasStarted);

    // True for a complaint during healthy playback that names no failure: it is logged and
    // changes nothing.
    static bool isHarmlessDuringPlayback(const QString &sanitizedText, PlaybackStatus status, bool hasStarted);

    // The class of an address that fails validation; it is never loaded, so never retried.
    static PlaybackError invalidStreamUrl(const QString &message, const QString &shownAddress);
};

} // namespace nimbral
