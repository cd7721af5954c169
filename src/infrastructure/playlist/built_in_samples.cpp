/*
 * Holds a fixed table of test streams and turns it into sample records, a list of playable
 * addresses and an M3U playlist text. The table keeps only a host tag and a path for each stream,
 * and the origin is joined on at call time from the settings, so tests can redirect the streams
 * without touching the table. The address list and the playlist are both built from the records
 * that samples() returns, so all three share the table's order.
 */
#include "infrastructure/playlist/built_in_samples.h"

namespace nimbral {

namespace {

// Selects which origin of the settings goes in front of a path. A new host needs a value here, an
// origin in BuiltInSampleSettings and a case in originOf.
enum class SampleHost { appleExamples, muxTestStreams, unifiedStreaming, unreachable };

// Plain pointers to UTF-16 literals let the table be constexpr; samples() makes the QString
// copies.
struct SampleDefinition {
    const char16_t *id;
    const char16_t *name;
    const char16_t *group;
    SampleHost host;
    // Starts with "/", because the origin it is appended to ends without one.
    const char16_t *path;
    const char16_t *description;
    const char16_t *badge;
    // True for entries meant to fail; it keeps them out of workingSampleUrls but not out of the
    // playlist.
    bool isFault;
};

constexpr const char16_t *kHlsGroup = u"Authorized HLS Verification";
constexpr const char16_t *kMpegTsGroup = u"MPEG-TS Container Sample (Finite)";
constexpr const char16_t *kFaultGroup = u"Fault & Retry Verification";

// Entries are filled by position in SampleDefinition's field order, which starts with the id,
// unlike BuiltInStreamSample, where it comes last.
constexpr SampleDefinition kSamples[] = {
    {u"apple.bipbop.adv", u"Apple BipBop Advanced (Multi-Audio & Subtitles)", kHlsGroup, SampleHost::appleExamples,
     u"/videos/streaming/examples/img_bipbop_adv_example_fmp4/master.m3u8",
     u"Official Apple HLS fMP4 stream with multiple audio tracks and WebVTT subtitle tracks.",
     u"HLS \u2022 Multi-Track", false},
    {u"apple.bipbop.16x9", u"Apple BipBop 16:9 (MPEG-TS HLS + Audio/Subs)", kHlsGroup, SampleHost::appleExamples,
     u"/videos/streaming/examples/bipbop_16x9/bipbop_16x9_variant.m3u8",
     u"Official Apple 16:9 HLS stream with alternate audio commentaries and subtitle tracks.",
     u"HLS \u2022 Multi-Track", false},
    {u"apple.adv.broadcast", u"Apple Advanced Multi-Track Broadcast (HLS)", kHlsGroup, SampleHost::appleExamples,
     u"/videos/streaming/examples/adv_dv_atmos/main.m3u8",
     u"Official Apple high-bitrate HLS stream with multiple audio tracks and subtitle streams.",
     u"HLS \u2022 Multi-Track", false},
    {u"mux.bbb.1080p", u"Big Buck Bunny (Mux 1080p HLS)", kHlsGroup, SampleHost::muxTestStreams,
     u"/x36xhzz/x36xhzz.m3u8", u"Blender Foundation open movie hosted by Mux for adaptive HLS playback testing.",
     u"HLS \u2022 1080p", false},
    {u"unified.tos", u"Tears of Steel (Unified Streaming HLS)", kHlsGroup, SampleHost::unifiedStreaming,
     u"/k8s/features/stable/video/tears-of-steel/tears-of-steel.ism/.m3u8",
     u"Blender Foundation open movie served via Unified Streaming origin.", u"HLS \u2022 VOD", false},
    {u"apple.mpegts.direct", u"Apple BipBop Finite MPEG-TS Segment (.ts Container Sample)", kMpegTsGroup,
     SampleHost::appleExamples, u"/videos/streaming/examples/bipbop_16x9/gear1/fileSequence0.ts",
     u"Authorized finite MPEG-2 Transport Stream (.ts) segment sample over HTTPS (not a continuous live MPEG-TS "
     u"feed).",
     u"MPEG-TS (Segment)", false},
    {u"fault.http404", u"[Fault Test] HTTP 404 Unavailable Stream", kFaultGroup, SampleHost::appleExamples,
     u"/videos/streaming/examples/non_existent_stream_404.m3u8",
     u"Intentional HTTP 404 endpoint to verify bounded retry backoff and error diagnostics.", u"FAULT \u2022 404",
     true},
    {u"fault.unreachable", u"[Fault Test] Unreachable Host / DNS Failure", kFaultGroup, SampleHost::unreachable,
     u"/live/channel1.m3u8", u"Intentional unreachable host to verify connection failure handling and retry limits.",
     u"FAULT \u2022 DNS", true},
};

// Returns a reference into the settings, so the result must not outlive them.
const QString &originOf(SampleHost host, const BuiltInSampleSettings &settings) {
    switch (host) {
    case SampleHost::appleExamples: return settings.appleExamplesOrigin;
    case SampleHost::muxTestStreams: return settings.muxTestStreamsOrigin;
    case SampleHost::unifiedStreaming: return settings.unifiedStreamingOrigin;
    case SampleHost::unreachable: return settings.unreachableOrigin;
    }
    // Reached only by a value outside the enumerators; it gives the function a defined result
    // there as well.
    return settings.unreachableOrigin;
}

} // namespace

std::vector<BuiltInStreamSample> BuiltInSamples::samples(const BuiltInSampleSettings &settings) {
    std::vector<BuiltInStreamSample> result;
    result.reserve(std::size(kSamples));
    for (const SampleDefinition &sample : kSamples) {
        // Designated initialisers must follow the declaration order of BuiltInStreamSample, hence
        // the id at the end.
        result.push_back(BuiltInStreamSample{
            .name = QString::fromUtf16(sample.name),
            .group = QString::fromUtf16(sample.group),
            .url = originOf(sample.host, settings) + QString::fromUtf16(sample.path),
            .description = QString::fromUtf16(sample.description),
            .badge = QString::fromUtf16(sample.badge),
            .isFault = sample.isFault,
            .id = QString::fromUtf16(sample.id),
        });
    }
    return result;
}

QStringList BuiltInSamples::workingSampleUrls(const BuiltInSampleSettings &settings) {
    QStringList urls;
    for (const BuiltInStreamSample &sample : samples(settings)) {
        if (!sample.isFault) urls.append(sample.url);
    }
    return urls;
}

// Writes the header line, then two lines a sample, faults included: the #EXTINF line and the
// address.
QString BuiltInSamples::buildVerificationPlaylistM3u(const BuiltInSampleSettings &settings) {
    QString text = QStringLiteral("#EXTM3U\n");
    for (const BuiltInStreamSample &sample : samples(settings)) {
        // A length of -1 marks a stream without a known duration. Texts go in unescaped, so a name
        // or group in the table must hold no double quote or line break: a quote would end its
        // attribute early.
        text += QStringLiteral("#EXTINF:-1 tvg-id=\"") + sample.id + QStringLiteral("\" tvg-name=\"") + sample.name +
                QStringLiteral("\" group-title=\"") + sample.group + QStringLiteral("\",") + sample.name +
                QLatin1Char('\n') + sample.url + QLatin1Char('\n');
    }
    return text;
}

} // namespace nimbral
