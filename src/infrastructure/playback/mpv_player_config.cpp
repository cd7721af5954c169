#include "infrastructure/playback/mpv_player_config.h"

#include "domain/playback/playback_engine.h"

#include <algorithm>
#include <cmath>

namespace nimbral {

namespace {

// A JavaScript pattern for a text of at least `characters` characters. Its engine counts a byte that is not UTF-8
// as one character, where the POSIX patterns of "sub-filter-regex" skip such bytes in a UTF-8 locale, and takes
// repeat counts below 255 only, so the count is split in two.
QString atLeastCharacters(int characters) {
    constexpr int kRun = 128;
    static_assert(MpvPlayerConfig::kMaxSubtitleCueCharacters % kRun == 0);
    return QStringLiteral("^(?:[^]{%1}){%2}").arg(kRun).arg(characters / kRun);
}

bool canStartAnotherLine(const QString &text) {
    return text.contains(QChar(u'\r')) || text.contains(QChar(u'\n')) || text.contains(QChar(u'\0'));
}

} // namespace

const QString MpvPlayerConfig::kDefaultUserAgent = QStringLiteral("VLC/3.0.20 LibVLC/3.0.20");

QStringList MpvPlayerConfig::demuxerProtocolWhitelist() {
    return {QStringLiteral("udp"),  QStringLiteral("rtp"),   QStringLiteral("tcp"),   QStringLiteral("tls"),
            QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("crypto")};
}

MpvPlayerConfig::NamedValues MpvPlayerConfig::creationOptions(const QString &videoOutput, const QString &audioOutput,
                                                              const QString &audioDevice) {
    // FFmpeg's default list of allowed segment extensions stays in force (no "allowed_extensions=ALL").
    const QString demuxerOptions = QStringLiteral("seg_max_retry=5,strict=experimental,protocol_whitelist=[") +
                                   demuxerProtocolWhitelist().join(QLatin1Char(',')) + QLatin1Char(']');
    NamedValues options{
        {QStringLiteral("title"), QStringLiteral("DarezaZuruvo")},
        {QStringLiteral("demuxer-max-bytes"), QStringLiteral("50331648")},
        {QStringLiteral("demuxer-max-back-bytes"), QStringLiteral("50331648")},
        {QStringLiteral("demuxer-lavf-o"), demuxerOptions},
        {QStringLiteral("idle"), QStringLiteral("yes")},
        {QStringLiteral("keep-open"), QStringLiteral("yes")},
        {QStringLiteral("pause"), QStringLiteral("yes")},
        {QStringLiteral("vo"), videoOutput},
        // Without a sound device the picture still plays, paced by the silent output; the next file opens
        // the devices afresh.
        {QStringLiteral("audio-fallback-to-null"), QStringLiteral("yes")},
        {QStringLiteral("osc"), QStringLiteral("no")},
        {QStringLiteral("osd-level"), QStringLiteral("0")},
        // No helper processes and no user scripts inside the player.
        {QStringLiteral("ytdl"), QStringLiteral("no")},
        {QStringLiteral("load-scripts"), QStringLiteral("no")},
        // The stage's subtitle look: white on a translucent black box, centred, clear of the edges. Colours
        // are #AARRGGBB; the size follows the playback preferences through setSubtitleFontSize.
        // Letterbox bars in the stage's own colour.
        {QStringLiteral("background"), QStringLiteral("#FF05070A")},
        {QStringLiteral("sub-font"), QStringLiteral("Inter")},
        {QStringLiteral("sub-color"), QStringLiteral("#FFFFFFFF")},
        {QStringLiteral("sub-back-color"), QStringLiteral("#AA000000")},
        {QStringLiteral("sub-align-x"), QStringLiteral("center")},
        {QStringLiteral("sub-margin-x"), QStringLiteral("16")},
        {QStringLiteral("sub-margin-y"), QStringLiteral("24")},
        // Every text subtitle, embedded or not, reaches libass through these filters as ASS events; the switch
        // also stands for the JavaScript patterns.
        {QStringLiteral("sub-filter-regex-enable"), QStringLiteral("yes")},
        {QStringLiteral("sub-filter-jsre"), atLeastCharacters(kMaxSubtitleCueCharacters)},
    };
    if (!audioOutput.isEmpty()) options.append({QStringLiteral("ao"), audioOutput});
    if (!audioDevice.isEmpty()) options.append({QStringLiteral("audio-device"), audioDevice});
    return options;
}

QString MpvPlayerConfig::subtitlePosition(double shareOfHeight) {
    // "sub-pos" moves every kind that sits at the bottom: text placed by its style (the stage's plain text and ASS
    // lines without \pos or \move) by the share of the height above its bottom margin, image subtitles in the
    // lower half of their canvas by the share of the picture. Positioned signs and top titles stay where they are.
    // "sub-margin-y" would move only plain text. libmpv 0.35 takes whole percents: rounded up, never short.
    const double share =
        std::isfinite(shareOfHeight) ? std::clamp(shareOfHeight, 0.0, PlaybackEngine::kMaxSubtitleLift) : 0.0;
    return QString::number(100 - static_cast<int>(std::ceil(share * 100 - 1e-9)));
}

MpvPlayerConfig::NamedValues MpvPlayerConfig::startupProperties(const QString &hwdecMode) {
    return {
        {QStringLiteral("hwdec"), hwdecMode},
        {QStringLiteral("network-timeout"), QStringLiteral("20")},
        {QStringLiteral("stream-lavf-o"), QStringLiteral("reconnect=1,reconnect_streamed=1,reconnect_delay_max=4")},
        {QStringLiteral("cache"), QStringLiteral("yes")},
        {QStringLiteral("cache-secs"), QStringLiteral("12")},
        {QStringLiteral("demuxer-max-bytes"), QStringLiteral("50331648")},
        {QStringLiteral("demuxer-max-back-bytes"), QStringLiteral("16777216")},
        {QStringLiteral("demuxer-readahead-secs"), QStringLiteral("4")},
        {QStringLiteral("video-sync"), QStringLiteral("audio")},
    };
}

QString MpvPlayerConfig::hwdecModeFor(bool hardwareAccelerationEnabled) {
    return hardwareAccelerationEnabled ? QStringLiteral("auto-safe") : QStringLiteral("no");
}

QStringList MpvPlayerConfig::diagnosticsPropertyNames() {
    return {QStringLiteral("video-codec"),
            QStringLiteral("hwdec"),
            QStringLiteral("hwdec-current"),
            QStringLiteral("hwdec-interop"),
            QStringLiteral("container-fps"),
            QStringLiteral("estimated-vf-fps"),
            QStringLiteral("display-fps"),
            QStringLiteral("estimated-display-fps"),
            QStringLiteral("frame-drop-count"),
            QStringLiteral("vo-drop-frame-count"),
            QStringLiteral("decoder-frame-drop-count"),
            QStringLiteral("mistimed-frame-count"),
            QStringLiteral("vo-delayed-frame-count"),
            QStringLiteral("video-params/pixelformat"),
            QStringLiteral("video-params/hw-pixelformat"),
            QStringLiteral("video-sync"),
            QStringLiteral("demuxer-cache-duration"),
            QStringLiteral("cache-buffering-state")};
}

QStringList MpvPlayerConfig::httpHeaderFields(const HttpHeaders &channelHeaders) {
    HttpHeaders headers{{QStringLiteral("User-Agent"), kDefaultUserAgent}};
    for (const auto &[name, value] : channelHeaders) {
        // Dropped before the merge, so a broken "User-Agent" leaves the default in place.
        if (canStartAnotherLine(name) || canStartAnotherLine(value)) continue;
        headers.insertOrAssign(name, value);
    }
    QStringList fields;
    for (const auto &[name, value] : headers)
        fields.append(name + QStringLiteral(": ") + value);
    return fields;
}

} // namespace nimbral
