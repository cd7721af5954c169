/*
 * Turns the property texts of one sample into typed values, compares them with a playback
 * snapshot, and renders them as snapshot changes or as a log line. The texts are identified only
 * by their index, so their order must agree with the indices in fromPropertyTexts.
 */
#include "infrastructure/playback/mpv_telemetry.h"

#include "core/text/display_bound.h"
#include "core/text/number_text.h"
#include "core/text/outside_data_bounds.h"
#include "core/text/text.h"

#include <cmath>

namespace nimbral {

namespace {

std::optional<double> decimalOrNone(const QString &value) {
    return text::parseDecimalDouble(value);
}

// A missing or unparsable count becomes 0, so it cannot be told apart from a real zero.
int64_t countOrZero(const QString &value) {
    return text::parseDecimalInteger(value).value_or(0);
}

QString orNotAvailable(const std::optional<QString> &value) {
    return value.value_or(QStringLiteral("N/A"));
}

// Missing, infinite, NaN and negative rates all read "N/A"; others get two decimals.
QString rateOrNotAvailable(const std::optional<double> &value) {
    if (!value || !std::isfinite(*value) || *value < 0) return QStringLiteral("N/A");
    return text::fixed(*value, 2);
}

} // namespace

MpvTelemetry MpvTelemetry::fromPropertyTexts(const QStringList &texts) {
    // An index past the end yields an empty text, so a short list leaves the later values unset or
    // zero.
    auto at = [&texts](qsizetype i) { return i < texts.size() ? text::trim(texts[i]) : QString(); };
    // The codec's placeholder is removed before trimming, so "h264 ((null))" ends as "h264"
    // without the trailing space.
    MpvTelemetry t;
    // libmpv names a codec it does not know as the file does; the advanced page and the details show it.
    t.videoCodec = text::nonEmpty(text::boundForDisplay(
        text::trim(QString(texts.value(0)).remove(QStringLiteral("((null))"))), text::kShownNameLimit));
    t.hwdecConfig = text::nonEmpty(at(1));
    const QString current = at(2);
    // Always holds a text: empty or "no" becomes "software", while a decoder name such as "vaapi"
    // is kept.
    t.hwdecMode = (current.isEmpty() || current == QStringLiteral("no")) ? QStringLiteral("software") : current;
    t.pixelFormat = text::nonEmpty(at(3));
    t.sourceFps = decimalOrNone(at(4));
    t.decodedFps = decimalOrNone(at(5));
    t.displayFps = decimalOrNone(at(6));
    t.droppedFrames = countOrZero(at(7));
    t.decoderDroppedFrames = countOrZero(at(8));
    t.voDelayedFrames = countOrZero(at(9));
    // Unlike the three counts above, this one stays unset when it cannot be parsed.
    t.mistimedFrames = text::parseDecimalInteger(at(10));
    return t;
}

// Rates are compared exactly, so a move from 24.99 to 25.00 already counts as a difference. The
// fields must be the same as in asChanges: one compared here but not copied there would make the
// sampler emit changes again and again, and one left out here would not trigger an update by
// itself.
bool MpvTelemetry::matches(const PlaybackSnapshot &s) const {
    return videoCodec == s.videoCodec() && hwdecConfig == s.hwdecConfig() && hwdecMode == s.hwdecMode() &&
           pixelFormat == s.pixelFormat() && sourceFps == s.sourceFps() && decodedFps == s.decodedFps() &&
           displayFps == s.displayFps() && droppedFrames == s.droppedFrames() &&
           decoderDroppedFrames == s.decoderDroppedFrames() && voDelayedFrames == s.voDelayedFrames() &&
           mistimedFrames == s.mistimedFrames();
}

PlaybackSnapshot::Changes MpvTelemetry::asChanges() const {
    PlaybackSnapshot::Changes c;
    c.videoCodec = videoCodec;
    c.hwdecConfig = hwdecConfig;
    c.hwdecMode = hwdecMode;
    c.pixelFormat = pixelFormat;
    c.sourceFps = sourceFps;
    c.decodedFps = decodedFps;
    c.displayFps = displayFps;
    c.droppedFrames = droppedFrames;
    c.decoderDroppedFrames = decoderDroppedFrames;
    c.voDelayedFrames = voDelayedFrames;
    c.mistimedFrames = mistimedFrames;
    return c;
}

// Mixes two sources: the codec, rates and counts come from this sample, while the channel name,
// resolution and buffer come from the snapshot passed in.
QString MpvTelemetry::logLine(const PlaybackSnapshot &s) const {
    const QString channelName = s.activeChannel() ? s.activeChannel()->name() : QStringLiteral("stream");
    // The cast drops fractions, so 3.9 seconds of buffer prints as "3s".
    const int64_t bufferedSeconds = std::chrono::duration_cast<std::chrono::seconds>(s.buffer()).count();
    // An unset hwdecConfig prints as "auto-safe", so that text does not prove the property was
    // read.
    return QStringLiteral("Telemetry for \"") + channelName + QStringLiteral("\": codec=") +
           orNotAvailable(videoCodec) + QStringLiteral(", hwdec=") + hwdecMode + QStringLiteral(" (cfg=") +
           hwdecConfig.value_or(QStringLiteral("auto-safe")) + QStringLiteral("), pixfmt=") +
           orNotAvailable(pixelFormat) + QStringLiteral(", srcFps=") + rateOrNotAvailable(sourceFps) +
           QStringLiteral(", vfFps=") + rateOrNotAvailable(decodedFps) + QStringLiteral(", resolution=") +
           s.resolutionLabel().value_or(QStringLiteral("pending")) + QStringLiteral(", voDrop=") +
           QString::number(droppedFrames) + QStringLiteral(", decDrop=") + QString::number(decoderDroppedFrames) +
           QStringLiteral(", voDelayed=") + QString::number(voDelayedFrames) + QStringLiteral(", buffered=") +
           QString::number(bufferedSeconds) + QStringLiteral("s.");
}

} // namespace nimbral
