/*
 * Checks the technical record of a stream: how fromXtreamProbe gathers loosely typed JSON into
 * fields, and how the badges are derived from those fields. The probe tests pass JSON by pointer,
 * so the values are locals that outlive the call. The badge tests skip the probe and build the
 * record from its fields directly, with a null expected text meaning no badge.
 */
#include "domain/models/media_technical_specs.h"

#include "domain/models/catalog_test_text.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

using json::Json;
using testing::expectedText;
using testing::utf8;

// A container alone is enough for a record, but it does not count as verified stream data. The
// badge trims and upper-cases it.
TEST(MediaTechnicalSpecsTest, FromXtreamProbeWithOnlyAContainer) {
    const auto specs = MediaTechnicalSpecs::fromXtreamProbe({.containerExtension = QStringLiteral(" mkv ")});
    ASSERT_TRUE(specs.has_value());
    EXPECT_EQ(utf8(specs->containerBadge()), expectedText("MKV"));
    EXPECT_FALSE(specs->hasVerifiedStreamSpecs());
    EXPECT_EQ(specs->resolutionBadge(), std::nullopt);
    EXPECT_EQ(specs->audioBadge(), std::nullopt);
}

TEST(MediaTechnicalSpecsTest, FromXtreamProbeReadsMembersLeniently) {
    // The width arrives as text and under coded_width, as there is no width member; both must be
    // accepted. The codec name is stored trimmed as h264, and only its badge turns that into
    // H.264.
    const Json video = Json::parse(R"json({"coded_width": "1920", "height": 1080, "codec_name": " h264 "})json");
    const Json audio = Json::parse(R"json({"codec_name": "eac3", "channels": 6, "channel_layout": "5.1(side)"})json");
    // A number inside a padded text, taken as kbps: 4500 / 1000 gives the 4.5 Mbps badge below.
    const Json bitrate = Json::parse(R"json(" 4500 ")json");
    const auto specs = MediaTechnicalSpecs::fromXtreamProbe(
        {.rawVideo = &video, .rawAudio = &audio, .rawBitrate = &bitrate, .containerExtension = QStringLiteral("mp4")});
    ASSERT_TRUE(specs.has_value());
    EXPECT_EQ(specs->width(), 1920);
    EXPECT_EQ(specs->height(), 1080);
    EXPECT_EQ(utf8(specs->videoCodec()), expectedText("h264"));
    EXPECT_EQ(utf8(specs->resolutionBadge()), expectedText("1080p FHD"));
    EXPECT_EQ(utf8(specs->videoCodecBadge()), expectedText("H.264"));
    EXPECT_EQ(utf8(specs->audioBadge()), expectedText("E-AC-3 5.1 ch"));
    EXPECT_EQ(utf8(specs->bitrateBadge()), expectedText("4.5 Mbps"));
    EXPECT_TRUE(specs->hasVerifiedStreamSpecs());
}

TEST(MediaTechnicalSpecsTest, FromXtreamProbeEdgeCases) {
    const Json zeroWidth = Json::parse(R"json({"width": 0})json");
    const Json notAMap = Json::parse(R"json([1920, 1080])json");
    const Json nullValue = nullptr;
    const Json badBitrate = Json::parse(R"json("fast")json");
    const Json zeroBitrate = 0;
    // The text 0x2 is read as hexadecimal, giving two channels and the stereo badge below.
    const Json hexChannels = Json::parse(R"json({"channels": "0x2", "codec_name": ""})json");

    // A probe that only reported a zero width still yields a record, with every field none.
    const auto onlyZeroWidth = MediaTechnicalSpecs::fromXtreamProbe({.rawVideo = &zeroWidth});
    ASSERT_TRUE(onlyZeroWidth.has_value());
    EXPECT_EQ(onlyZeroWidth->width(), std::nullopt);
    EXPECT_EQ(onlyZeroWidth->dimensionsBadge(), std::nullopt);

    // No input at all, an array in place of an object, a JSON null, a bitrate that is no number
    // and a bitrate of 0 each give no record. A zero bitrate thus counts as nothing reported,
    // unlike the zero width above.
    EXPECT_EQ(MediaTechnicalSpecs::fromXtreamProbe({}), std::nullopt);
    EXPECT_EQ(MediaTechnicalSpecs::fromXtreamProbe({.rawVideo = &notAMap, .rawAudio = &nullValue}), std::nullopt);
    EXPECT_EQ(MediaTechnicalSpecs::fromXtreamProbe({.rawBitrate = &badBitrate, .containerExtension = QString()}),
              std::nullopt);
    EXPECT_EQ(MediaTechnicalSpecs::fromXtreamProbe({.rawBitrate = &zeroBitrate}), std::nullopt);
    EXPECT_EQ(MediaTechnicalSpecs::fromXtreamProbe({.rawBitrate = &nullValue}), std::nullopt);

    // The blank codec name becomes none, so the audio badge consists of the channel part alone.
    const auto channelsOnly = MediaTechnicalSpecs::fromXtreamProbe({.rawAudio = &hexChannels});
    ASSERT_TRUE(channelsOnly.has_value());
    EXPECT_EQ(channelsOnly->audioCodec(), std::nullopt);
    EXPECT_EQ(utf8(channelsOnly->audioBadge()), expectedText("2.0 Stereo"));
    EXPECT_EQ(channelsOnly->container(), std::nullopt);
}

TEST(MediaTechnicalSpecsTest, ResolutionAndDimensionsBadges) {
    struct Case {
        std::optional<int64_t> width;
        std::optional<int64_t> height;
        const char *resolution;
        const char *dimensions;
    };
    // Width or height alone can reach a class, and higher classes win: 2560x1080 is 1440p QHD by
    // its width although its height fits 1080p, and 1000x2160 is 4K UHD by its height. Below 720p
    // the size itself is shown with SD. If either side is missing or zero, there is neither badge.
    const Case cases[] = {
        {3840, 1600, "4K UHD", "3840\u00D71600"},    {1000, 2160, "4K UHD", "1000\u00D72160"},
        {2560, 1080, "1440p QHD", "2560\u00D71080"}, {1920, 800, "1080p FHD", "1920\u00D7800"},
        {1280, 534, "720p HD", "1280\u00D7534"},     {720, 576, "720\u00D7576 SD", "720\u00D7576"},
        {1920, std::nullopt, nullptr, nullptr},      {0, 1080, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        // -1 marks a missing side in the trace, since 0 is a tested value.
        SCOPED_TRACE(std::to_string(c.width.value_or(-1)) + "x" + std::to_string(c.height.value_or(-1)));
        const MediaTechnicalSpecs specs({.width = c.width, .height = c.height});
        EXPECT_EQ(utf8(specs.resolutionBadge()), expectedText(c.resolution));
        EXPECT_EQ(utf8(specs.dimensionsBadge()), expectedText(c.dimensions));
        // No codec is set here, so the flag rests on the size alone, and a width without a height
        // does not verify anything.
        EXPECT_EQ(specs.hasVerifiedStreamSpecs(), c.resolution != nullptr);
    }
}

TEST(MediaTechnicalSpecsTest, CodecBadges) {
    struct Case {
        const char *codec;
        const char *video;
        const char *audioCodecPart;
    };
    // The same text serves as video and audio codec because the two badges rename different names:
    // eac3 is E-AC-3 only as audio, h264 is H.264 only as video. A name that is not renamed is
    // trimmed and upper-cased, as with WMV3. The placeholders unknown and none give no badge,
    // whatever their case or surrounding blanks.
    const Case cases[] = {
        {"hevc", "HEVC", "HEVC"},       {"H265", "HEVC", "H265"},      {"x265", "HEVC", "X265"},
        {"h264", "H.264", "H264"},      {"avc1", "H.264", "AVC1"},     {"av1", "AV1", "AV1"},
        {"vp9", "VP9", "VP9"},          {"mpeg4", "MPEG-4", "MPEG4"},  {"mpeg2video", "MPEG-2", "MPEG2VIDEO"},
        {" wmv3 ", "WMV3", "WMV3"},     {"eac3", "EAC3", "E-AC-3"},    {"E-AC-3", "E-AC-3", "E-AC-3"},
        {"ac3", "AC3", "AC-3"},         {"aac", "AAC", "AAC"},         {"dts", "DTS", "DTS"},
        {"truehd", "TRUEHD", "TrueHD"}, {"flac", "FLAC", "FLAC"},      {"opus", "OPUS", "Opus"},
        {"mp3", "MP3", "MP3"},          {"unknown", nullptr, nullptr}, {" None ", nullptr, nullptr},
        {"  ", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codec);
        const MediaTechnicalSpecs specs(
            {.videoCodec = QString::fromUtf8(c.codec), .audioCodec = QString::fromUtf8(c.codec)});
        EXPECT_EQ(utf8(specs.videoCodecBadge()), expectedText(c.video));
        // Without channel data the audio badge is the codec part alone.
        EXPECT_EQ(utf8(specs.audioBadge()), expectedText(c.audioCodecPart));
    }
}

TEST(MediaTechnicalSpecsTest, AudioChannelPart) {
    struct Case {
        const char *layout; // nullptr: none
        std::optional<int64_t> channels;
        const char *expected;
    };
    // A layout text beats the channel count, which decides only when there is no such text. A tail
    // that opens with a parenthesis is dropped, so 5.1(side) becomes 5.1 ch, while 5.1x is not
    // recognised and stays; Quad shows that such layouts are lower-cased. Counts of 6 and 8 read
    // as 5.1 and 7.1, 3 falls back to "3 ch", and 0 adds nothing to the codec.
    const Case cases[] = {
        {"5.1(side)json", std::nullopt, "AAC 5.1 ch"},
        {"5.1", 2, "AAC 5.1 ch"}, // the layout wins over the count
        {"7.1(wide)json", std::nullopt, "AAC 7.1 ch"},
        {" Stereo ", std::nullopt, "AAC 2.0 Stereo"},
        {"2.0", std::nullopt, "AAC 2.0 Stereo"},
        {"mono", std::nullopt, "AAC Mono"},
        {"1.0", std::nullopt, "AAC Mono"},
        {"Quad", std::nullopt, "AAC quad"},
        {"5.1x", std::nullopt, "AAC 5.1x"},
        {nullptr, 2, "AAC 2.0 Stereo"},
        {"", 6, "AAC 5.1 ch"},
        {nullptr, 8, "AAC 7.1 ch"},
        {nullptr, 1, "AAC Mono"},
        {nullptr, 3, "AAC 3 ch"},
        {nullptr, 0, "AAC"},
        {nullptr, std::nullopt, "AAC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.layout ? c.layout : "none") + " / " + std::to_string(c.channels.value_or(-1)));
        MediaTechnicalSpecs::Fields fields;
        fields.audioCodec = QStringLiteral("aac");
        fields.audioChannels = c.channels;
        // For a null pointer the field stays unset. Assigning the result of fromUtf8 regardless
        // would make the layout present but empty, which is a different case.
        if (c.layout) fields.channelLayout = QString::fromUtf8(c.layout);
        EXPECT_EQ(utf8(MediaTechnicalSpecs(fields).audioBadge()), expectedText(c.expected));
    }
    // Without a codec the channel part stands alone, with no leading blank.
    EXPECT_EQ(utf8(MediaTechnicalSpecs({.audioChannels = 2}).audioBadge()), expectedText("2.0 Stereo"));
}

TEST(MediaTechnicalSpecsTest, BitrateAndContainerBadges) {
    struct Case {
        std::optional<int64_t> kbps;
        const char *expected;
    };
    // The unit changes at 1000 kbps: 999 stays in kbps, while 2500 becomes 2500 / 1000 = 2.5 Mbps
    // with one decimal. Zero gives no badge, just like a missing value.
    const Case cases[] = {
        {999, "999 kbps"}, {1000, "1.0 Mbps"}, {2500, "2.5 Mbps"}, {0, nullptr}, {std::nullopt, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kbps.value_or(-1));
        const MediaTechnicalSpecs specs({.bitrateKbps = c.kbps});
        EXPECT_EQ(utf8(specs.bitrateBadge()), expectedText(c.expected));
        // A bitrate alone does not count as verified stream data either.
        EXPECT_FALSE(specs.hasVerifiedStreamSpecs());
    }
    EXPECT_EQ(utf8(MediaTechnicalSpecs({.container = QStringLiteral(" ts ")}).containerBadge()), expectedText("TS"));
    EXPECT_EQ(MediaTechnicalSpecs({.container = QStringLiteral(" ")}).containerBadge(), std::nullopt);
}

} // namespace
} // namespace nimbral
