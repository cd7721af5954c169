/*
 * Builds a stream's technical facts from probe JSON and derives display badges from them. The
 * factory reads each member leniently, bounds the provider's names, decides whether anything was
 * reported, and only then drops sizes and channel counts below 1. Badges are computed on demand
 * from the stored fields: codec names are looked up by substring in ordered tables, picture sizes
 * fall into classes by threshold, and each badge is none when its facts are missing.
 */
#include "domain/models/media_technical_specs.h"

#include "core/text/number_text.h"
#include "core/text/outside_data_bounds.h"
#include "core/text/text.h"

#include <array>
#include <utility>

namespace nimbral {

namespace {

// The multiplication sign, placed between width and height.
constexpr QChar kTimes = QChar(0x00D7);

// A member's text form parsed as a whole number; a missing member reads as the empty text.
std::optional<int64_t> readInteger(const json::Json &object, std::string_view key) {
    return text::parseIntegerText(json::textForm(object, key).value_or(QString()));
}

// Empty text becomes none, so the factory's emptiness test treats a blank member like an absent
// one.
std::optional<QString> readTrimmedText(const json::Json &object, std::string_view key) {
    QString value = text::trim(json::textForm(object, key).value_or(QString()));
    if (value.isEmpty()) return std::nullopt;
    return value;
}

// None stays none; 0 and negative numbers become none.
std::optional<int64_t> atLeastOne(std::optional<int64_t> value) {
    if (value && *value < 1) return std::nullopt;
    return value;
}

// Lower-cased, trimmed codec name; none for absent, empty and placeholder names.
std::optional<QString> codecKey(const std::optional<QString> &codec) {
    if (!codec) return std::nullopt;
    QString key = text::toLower(text::trim(*codec));
    if (key.isEmpty() || key == u"unknown" || key == u"none") return std::nullopt;
    return key;
}

struct CodecBadge {
    // Needles must be lower case, because they are searched in the lower-cased key.
    std::array<QStringView, 3> needles; // empty entries are unused
    QStringView badge;
};

// The first row with a needle inside the key wins; an unknown codec shows its own name in capitals.
template <std::size_t N>
QString badgeForCodec(const QString &key, const QString &raw, const std::array<CodecBadge, N> &table) {
    // Matching is by substring, so a longer name such as "x265" still finds "265". Row order
    // decides when several rows would match.
    for (const CodecBadge &row : table) {
        for (QStringView needle : row.needles) {
            if (!needle.isEmpty() && key.contains(needle)) return row.badge.toString();
        }
    }
    return text::toUpper(text::trim(raw));
}

constexpr std::array<CodecBadge, 6> kVideoCodecBadges{{
    {{u"hevc", u"h265", u"265"}, u"HEVC"},
    {{u"h264", u"avc", u"264"}, u"H.264"},
    {{u"av1"}, u"AV1"},
    {{u"vp9"}, u"VP9"},
    {{u"mpeg4"}, u"MPEG-4"},
    {{u"mpeg2"}, u"MPEG-2"},
}};

// The E-AC-3 row must stay ahead of AC-3: "eac3" contains "ac3" and "e-ac-3" contains "ac-3", so
// the other order would label both as AC-3.
constexpr std::array<CodecBadge, 8> kAudioCodecBadges{{
    {{u"eac3", u"e-ac-3"}, u"E-AC-3"},
    {{u"ac3", u"ac-3"}, u"AC-3"},
    {{u"aac"}, u"AAC"},
    {{u"dts"}, u"DTS"},
    {{u"truehd"}, u"TrueHD"},
    {{u"flac"}, u"FLAC"},
    {{u"opus"}, u"Opus"},
    {{u"mp3"}, u"MP3"},
}};

// A layout text takes precedence over the channel count, since it says more. "5.1(side)" matches
// by its prefix and gives "5.1 ch"; a layout not listed here is shown in lower case.
std::optional<QString> channelPart(const std::optional<QString> &layout, const std::optional<int64_t> &channels) {
    const QString l = layout ? text::toLower(text::trim(*layout)) : QString();
    if (!l.isEmpty()) {
        if (l == u"5.1" || l.startsWith(u"5.1(")) return QStringLiteral("5.1 ch");
        if (l == u"7.1" || l.startsWith(u"7.1(")) return QStringLiteral("7.1 ch");
        if (l == u"stereo" || l == u"2.0") return QStringLiteral("2.0 Stereo");
        if (l == u"mono" || l == u"1.0") return QStringLiteral("Mono");
        return l;
    }
    if (!channels || *channels < 1) return std::nullopt;
    // The count includes the low-frequency channel, so 6 reads as 5.1 and 8 as 7.1. A count
    // without a usual name is shown plainly, as 3 gives "3 ch".
    switch (*channels) {
    case 6: return QStringLiteral("5.1 ch");
    case 8: return QStringLiteral("7.1 ch");
    case 2: return QStringLiteral("2.0 Stereo");
    case 1: return QStringLiteral("Mono");
    default: return QString::number(*channels) + QStringLiteral(" ch");
    }
}

} // namespace

std::optional<MediaTechnicalSpecs> MediaTechnicalSpecs::fromXtreamProbe(const XtreamProbe &probe,
                                                                        text::IntakeCuts *cuts) {
    // Stands in when the caller passes no counter, so the bounding below needs no null check.
    text::IntakeCuts uncounted;
    text::IntakeCuts &counted = cuts ? *cuts : uncounted;
    Fields fields;
    // A member that is present but not an object is skipped like an absent one.
    if (probe.rawVideo && probe.rawVideo->is_object()) {
        const json::Json &video = *probe.rawVideo;
        fields.width = readInteger(video, "width");
        // The coded size is consulted only when the plain one does not read as a whole number.
        if (!fields.width) fields.width = readInteger(video, "coded_width");
        fields.height = readInteger(video, "height");
        if (!fields.height) fields.height = readInteger(video, "coded_height");
        fields.videoCodec = readTrimmedText(video, "codec_name");
    }
    if (probe.rawAudio && probe.rawAudio->is_object()) {
        const json::Json &audio = *probe.rawAudio;
        fields.audioCodec = readTrimmedText(audio, "codec_name");
        fields.audioChannels = readInteger(audio, "channels");
        fields.channelLayout = readTrimmedText(audio, "channel_layout");
    }
    if (probe.rawBitrate) {
        const std::optional<QString> bitrateText = json::textForm(*probe.rawBitrate);
        // Filtered here, before the emptiness test, so a bitrate of 0 does not count as something
        // reported.
        if (bitrateText) fields.bitrateKbps = atLeastOne(text::parseIntegerText(text::trim(*bitrateText)));
    }
    if (probe.containerExtension) fields.container = text::trim(*probe.containerExtension);
    // Each of these may become a badge text as the provider wrote it.
    for (std::optional<QString> *name :
         {&fields.videoCodec, &fields.audioCodec, &fields.channelLayout, &fields.container})
        counted.bound(*name, text::kShownNameLimit);

    // Tests sizes and channels as read, before the lower bound is applied: a probe with only a
    // width of 0 still yields an object, though one without a width.
    const bool probeEmpty = !fields.width && !fields.height && !fields.videoCodec && !fields.audioCodec &&
                            !fields.audioChannels && !fields.channelLayout && !fields.bitrateKbps;
    // A non-empty container is enough on its own to produce an object.
    if (probeEmpty && (!fields.container || fields.container->isEmpty())) return std::nullopt;

    fields.width = atLeastOne(fields.width);
    fields.height = atLeastOne(fields.height);
    fields.audioChannels = atLeastOne(fields.audioChannels);
    // An empty container can get this far when the probe reported other facts; it is stored as
    // none.
    if (fields.container && fields.container->isEmpty()) fields.container.reset();
    return MediaTechnicalSpecs(std::move(fields));
}

std::optional<QString> MediaTechnicalSpecs::resolutionBadge() const {
    // The range is checked again because the public constructor accepts fields that never went
    // through the factory.
    if (!m_fields.width || !m_fields.height || *m_fields.width <= 0 || *m_fields.height <= 0) return std::nullopt;
    const int64_t w = *m_fields.width;
    const int64_t h = *m_fields.height;
    // Either side reaching its threshold is enough, and the largest class is tried first. A
    // cropped 1920×800 picture is 1080p by width, and a 1440×1080 one is 1080p by height. The
    // thresholds sit a little under the nominal sizes to admit slightly smaller pictures.
    if (w >= 3800 || h >= 2100) return QStringLiteral("4K UHD");
    if (w >= 2500 || h >= 1400) return QStringLiteral("1440p QHD");
    if (w >= 1900 || h >= 1000) return QStringLiteral("1080p FHD");
    if (w >= 1200 || h >= 700) return QStringLiteral("720p HD");
    return QString::number(w) + kTimes + QString::number(h) + QStringLiteral(" SD");
}

std::optional<QString> MediaTechnicalSpecs::dimensionsBadge() const {
    if (!m_fields.width || !m_fields.height || *m_fields.width <= 0 || *m_fields.height <= 0) return std::nullopt;
    return QString::number(*m_fields.width) + kTimes + QString::number(*m_fields.height);
}

std::optional<QString> MediaTechnicalSpecs::videoCodecBadge() const {
    const std::optional<QString> key = codecKey(m_fields.videoCodec);
    if (!key) return std::nullopt;
    // A key exists only when the codec is present, so the dereference is valid. The raw name is
    // passed too, for codecs the table does not list.
    return badgeForCodec(*key, *m_fields.videoCodec, kVideoCodecBadges);
}

std::optional<QString> MediaTechnicalSpecs::audioBadge() const {
    const std::optional<QString> key = codecKey(m_fields.audioCodec);
    const std::optional<QString> codec =
        key ? std::optional<QString>(badgeForCodec(*key, *m_fields.audioCodec, kAudioCodecBadges)) : std::nullopt;
    const std::optional<QString> channels = channelPart(m_fields.channelLayout, m_fields.audioChannels);
    // With both parts known they are joined, as in "AAC 2.0 Stereo"; otherwise the one that exists
    // stands alone. A codec named "none" with 2 channels therefore gives "2.0 Stereo".
    if (codec && channels) return *codec + QLatin1Char(' ') + *channels;
    return codec ? codec : channels;
}

std::optional<QString> MediaTechnicalSpecs::bitrateBadge() const {
    if (!m_fields.bitrateKbps || *m_fields.bitrateKbps <= 0) return std::nullopt;
    const int64_t kbps = *m_fields.bitrateKbps;
    // 999 stays "999 kbps", while 2500 is divided by 1000.0 and shown as "2.5 Mbps".
    if (kbps < 1000) return QString::number(kbps) + QStringLiteral(" kbps");
    return text::oneDecimal(static_cast<double>(kbps) / 1000.0) + QStringLiteral(" Mbps");
}

std::optional<QString> MediaTechnicalSpecs::containerBadge() const {
    if (!m_fields.container) return std::nullopt;
    QString badge = text::toUpper(text::trim(*m_fields.container));
    if (badge.isEmpty()) return std::nullopt;
    return badge;
}

bool MediaTechnicalSpecs::hasVerifiedStreamSpecs() const {
    // Channel information alone satisfies this, because audioBadge() returns it even without a
    // codec.
    return resolutionBadge() || videoCodecBadge() || audioBadge();
}

} // namespace nimbral
