#pragma once

#include "domain/models/channel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace nimbral {

// What the engine tells libmpv: creation options, start-up properties, the property lists it reads
// and the request headers of a stream.
class MpvPlayerConfig {
public:
    using NamedValues = QList<QPair<QString, QString>>;

    static const QString kDefaultUserAgent; // "VLC/3.0.20 LibVLC/3.0.20"
    // A subtitle cue of this many characters or more is dropped before it is drawn. A screenful of subtitles is a
    // few hundred; libass lays out every character of a shown cue again at each repaint, on the render thread.
    static constexpr int kMaxSubtitleCueCharacters = 4096;

    // Protocols the demuxer may open for nested resources (playlist segments, keys). Neither "file"
    // nor "data": a playlist from the network must not make the player read local files.
    static QStringList demuxerProtocolWhitelist();

    // The creation options in order. `videoOutput` is "libmpv" when the video item renders through the
    // render API and "null" for headless runs; an empty `audioOutput` or `audioDevice` leaves libmpv's choice.
    static NamedValues creationOptions(const QString &videoOutput, const QString &audioOutput,
                                       const QString &audioDevice = QString());
    // Set one after the other once the player runs; the first failure abandons the rest.
    static NamedValues startupProperties(const QString &hwdecMode);
    // libmpv's "sub-pos" for subtitles raised by at least `shareOfHeight` of the picture as shown.
    static QString subtitlePosition(double shareOfHeight);
    // "auto-safe" or "no".
    static QString hwdecModeFor(bool hardwareAccelerationEnabled);

    // The eighteen properties of the diagnostics query, in order.
    static QStringList diagnosticsPropertyNames();

    // "Name: value" entries: the default user agent, then the channel's headers over it (the key
    // "User-Agent" exactly replaces the default). A name or value holding CR, LF or NUL is dropped,
    // so no header text can start another header line.
    static QStringList httpHeaderFields(const HttpHeaders &channelHeaders);
};

} // namespace nimbral
