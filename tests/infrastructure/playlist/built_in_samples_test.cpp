/*
 * Checks that the built-in sample list and the M3U text generated from it stay in step. One test
 * runs the generated text through the parser and compares each channel with the sample at the same
 * index. The others pin the order of the list, the line layout of the text and the way settings
 * replace the hosts. Positions matter throughout: indexes 0 to 5 hold the working samples, 6 and 7
 * the fault samples.
 */
#include "infrastructure/playlist/built_in_samples.h"

#include "infrastructure/playlist/m3u_parser.h"

#include <gtest/gtest.h>

using nimbral::BuiltInSamples;
using nimbral::M3uParser;
using nimbral::PlaylistSourceType;
using namespace Qt::Literals::StringLiterals;

TEST(BuiltInSamples, VerificationPlaylistGivesEightChannelsInThreeGroups) {
    const auto document = M3uParser().parseSync(
        BuiltInSamples::buildVerificationPlaylistM3u(), u"builtin://authorized-public-test-streams"_s,
        PlaylistSourceType::builtInSample, u"Authorized Broadcast Verification Suite"_s);
    const auto samples = BuiltInSamples::samples();
    // Both sizes are asserted, not just expected, because the loop below uses one index for both
    // lists and would read past the end of the shorter one.
    ASSERT_EQ(samples.size(), 8u);
    ASSERT_EQ(document->channels().size(), 8u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(samples[i].id.toStdString());
        const auto &channel = document->channels()[i];
        EXPECT_EQ(channel->tvgId(), samples[i].id);
        EXPECT_EQ(channel->name(), samples[i].name);
        EXPECT_EQ(channel->group(), samples[i].group);
        EXPECT_EQ(channel->streamUrl(), samples[i].url);
    }
    std::vector<std::pair<QString, int64_t>> groups;
    for (const auto &category : document->channelCategories()) {
        // Virtual categories are skipped so that they don't mix with the groups named in the text.
        // The expected counts 5 + 1 + 2 account for all eight channels.
        if (!category->isVirtual()) groups.emplace_back(category->id(), category->itemCount());
    }
    EXPECT_EQ(groups, (std::vector<std::pair<QString, int64_t>>{{u"Authorized HLS Verification"_s, 5},
                                                                {u"MPEG-TS Container Sample (Finite)"_s, 1},
                                                                {u"Fault & Retry Verification"_s, 2}}));
    EXPECT_TRUE(document->warnings().isEmpty());
    EXPECT_TRUE(document->movies().empty());
    EXPECT_TRUE(document->series().empty());
}

TEST(BuiltInSamples, ListsTheFaultSamplesLast) {
    const auto samples = BuiltInSamples::samples();
    ASSERT_EQ(samples.size(), 8u);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].isFault, i >= 6) << i;
    EXPECT_EQ(samples[6].id, u"fault.http404"_s);
    EXPECT_EQ(samples[7].id, u"fault.unreachable"_s);
    EXPECT_TRUE(samples[7].url.startsWith(u"https://"_s));
    // Splitting at "/" gives "https:", an empty piece, then the host, so section 2 is the host.
    // Names under .invalid are reserved and never resolve, which makes this sample fail without
    // relying on any server.
    EXPECT_TRUE(samples[7].url.section(u'/', 2, 2).endsWith(u".invalid"_s));
    EXPECT_EQ(samples[5].badge, u"MPEG-TS (Segment)"_s);
}

TEST(BuiltInSamples, WritesTheTextLineByLine) {
    const QString text = BuiltInSamples::buildVerificationPlaylistM3u();
    const QStringList lines = text.split(u'\n');
    // One header line, two lines per sample and the empty piece after the final newline: 1 + 16 +
    // 1 = 18.
    ASSERT_EQ(lines.size(), 1 + 8 * 2 + 1);
    EXPECT_EQ(lines[0], u"#EXTM3U"_s);
    EXPECT_EQ(lines[1], u"#EXTINF:-1 tvg-id=\"apple.bipbop.adv\" tvg-name=\"Apple BipBop Advanced (Multi-Audio & "
                        u"Subtitles)\" group-title=\"Authorized HLS Verification\",Apple BipBop Advanced (Multi-Audio "
                        u"& Subtitles)"_s);
    EXPECT_EQ(lines[2], u"https://devstreaming-cdn.apple.com/videos/streaming/examples/img_bipbop_adv_example_fmp4/"
                        u"master.m3u8"_s);
    EXPECT_EQ(lines.last(), QString());
}

TEST(BuiltInSamples, TakesTheirHostsFromSettings) {
    nimbral::BuiltInSampleSettings settings;
    settings.appleExamplesOrigin = u"http://127.0.0.1:8081"_s;
    settings.muxTestStreamsOrigin = u"http://127.0.0.1:8082"_s;
    settings.unifiedStreamingOrigin = u"http://127.0.0.1:8083"_s;
    settings.unreachableOrigin = u"http://nowhere.invalid"_s;
    const QStringList urls = [&] {
        QStringList all;
        for (const auto &sample : BuiltInSamples::samples(settings))
            all.append(sample.url);
        return all;
    }();
    // Only the origin is replaced; the paths stay. appleExamplesOrigin feeds five of the eight
    // addresses, among them the fault sample at index 6.
    EXPECT_EQ(urls,
              (QStringList{u"http://127.0.0.1:8081/videos/streaming/examples/img_bipbop_adv_example_fmp4/master.m3u8"_s,
                           u"http://127.0.0.1:8081/videos/streaming/examples/bipbop_16x9/bipbop_16x9_variant.m3u8"_s,
                           u"http://127.0.0.1:8081/videos/streaming/examples/adv_dv_atmos/main.m3u8"_s,
                           u"http://127.0.0.1:8082/x36xhzz/x36xhzz.m3u8"_s,
                           u"http://127.0.0.1:8083/k8s/features/stable/video/tears-of-steel/tears-of-steel.ism/.m3u8"_s,
                           u"http://127.0.0.1:8081/videos/streaming/examples/bipbop_16x9/gear1/fileSequence0.ts"_s,
                           u"http://127.0.0.1:8081/videos/streaming/examples/non_existent_stream_404.m3u8"_s,
                           u"http://nowhere.invalid/live/channel1.m3u8"_s}));
    // The first six addresses are the list without its two fault samples, in the same order and
    // with the same settings applied.
    EXPECT_EQ(BuiltInSamples::workingSampleUrls(settings), urls.mid(0, 6));
}
