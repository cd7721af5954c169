/*
 * Checks the generated benchmark playlist by running it through the real parser, so generator and
 * parser have to agree on names, groups, logos and addresses. One test inspects the parsed
 * document from the asynchronous path, one compares repeated runs, and one looks at the raw text
 * produced with other hosts.
 */
#include "infrastructure/playlist/synthetic_playlist_generator.h"

#include "infrastructure/playlist/m3u_parser.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using nimbral::BuiltInSamples;
using nimbral::PlaylistSourceType;
using nimbral::SyntheticPlaylistGenerator;
using namespace Qt::Literals::StringLiterals;

// The wait is the patient one because 10000 entries are both generated and parsed before the task
// finishes.
TEST(SyntheticPlaylistGenerator, GeneratesAndParsesTheBenchmarkOnAWorker) {
    const auto document =
        nimbral::testing::runTask(SyntheticPlaylistGenerator::generateAndParseAsync(), nimbral::testing::kPatientWait);
    EXPECT_EQ(document->title(), u"Synthetic 10000-Channel Stress Benchmark"_s);
    EXPECT_EQ(document->sanitizedSourceLabel(), u"synthetic://benchmark/10000-channels (UI & Parser Stress Test)"_s);
    EXPECT_EQ(document->sourceType(), PlaylistSourceType::syntheticBenchmark);
    ASSERT_EQ(document->channels().size(), 10000u);
    EXPECT_TRUE(document->movies().empty());
    EXPECT_TRUE(document->series().empty());
    EXPECT_TRUE(document->warnings().isEmpty());
    // Sample addresses recur across channels, as numbers 1 and 7 show below. None may be dropped
    // as a duplicate, since the number in each name keeps the entries apart.
    EXPECT_EQ(document->duplicateRemovedCount(), 0);
    EXPECT_EQ(document->totalCategories(), 25);
    // The groups are filled evenly: 10000 channels over 25 groups make 400 each. Virtual
    // categories are not among those groups, so their counts are left out.
    for (const auto &category : document->channelCategories()) {
        if (category->isVirtual()) continue;
        EXPECT_EQ(category->itemCount(), 400) << category->id().toStdString();
    }
    EXPECT_EQ(document->channelCategories().back()->id(), u"25 \u2022 Benchmark UHD 4K Test Feeds"_s);

    const QStringList addresses = BuiltInSamples::workingSampleUrls();
    const QString logoPrefix = u"https://logos.nimbral-benchmark.local/logo_"_s;
    struct Case {
        int number;
        QString name;
        QString group;
        int address;      // index into the working sample addresses
        const char *logo; // nullptr: none
    };
    // Rows sit where the cycles wrap. Groups repeat after 25, so number 26 is back in group 01 and
    // 10000, with (10000 - 1) % 25 = 24, lands in the last. Addresses repeat after 6: number 7
    // uses index 0 again, and 9999 % 6 = 3. In these rows the even numbers have a logo and the odd
    // ones have none.
    const Case cases[] = {
        {1, u"[SYNTHETIC #00001] Benchmark Live News 720p HD"_s, u"01 \u2022 Benchmark Live News"_s, 0, nullptr},
        {2, u"[SYNTHETIC #00002] Benchmark Sports HD 1080p FHD"_s, u"02 \u2022 Benchmark Sports HD"_s, 1, "2"},
        {5, u"[SYNTHETIC #00005] Benchmark Science & Tech 4K UHD"_s, u"05 \u2022 Benchmark Science & Tech"_s, 4,
         nullptr},
        {7, u"[SYNTHETIC #00007] Benchmark Music & Concerts 720p HD"_s, u"07 \u2022 Benchmark Music & Concerts"_s, 0,
         nullptr},
        {26, u"[SYNTHETIC #00026] Benchmark Live News 1080p FHD"_s, u"01 \u2022 Benchmark Live News"_s, 1, "26"},
        {10000, u"[SYNTHETIC #10000] Benchmark UHD 4K Test Feeds 4K UHD"_s, u"25 \u2022 Benchmark UHD 4K Test Feeds"_s,
         3, "10000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // Numbers start at 1 and follow playlist order, so number 26 is at index 25.
        const auto &channel = document->channels()[static_cast<std::size_t>(c.number - 1)];
        EXPECT_EQ(channel->number(), c.number);
        EXPECT_EQ(channel->name(), c.name);
        EXPECT_EQ(channel->tvgName(), c.name);
        // The id pads the number to five digits, 26 giving "syn.bench.00026", while the logo file
        // name uses it unpadded.
        EXPECT_EQ(channel->tvgId(), u"syn.bench."_s + QStringLiteral("%1").arg(c.number, 5, 10, QLatin1Char('0')));
        EXPECT_EQ(channel->group(), c.group);
        EXPECT_EQ(channel->streamUrl(), addresses[c.address]);
        EXPECT_EQ(channel->logoUrl(),
                  c.logo ? std::optional<QString>(logoPrefix + QLatin1String(c.logo) + u".png"_s) : std::nullopt);
        EXPECT_TRUE(channel->isSynthetic());
    }
}

TEST(SyntheticPlaylistGenerator, ProducesTheSameIdsOnEveryRun) {
    const QString text = SyntheticPlaylistGenerator::generateRawM3uSync();
    EXPECT_EQ(text, SyntheticPlaylistGenerator::generateRawM3uSync());
    // Each call uses a new parser, so equal ids cannot come from state kept between two parses.
    const auto parse = [&text] {
        return nimbral::M3uParser().parseSync(text, u"l"_s, PlaylistSourceType::syntheticBenchmark, u"t"_s);
    };
    const auto first = parse();
    const auto second = parse();
    ASSERT_EQ(first->channels().size(), second->channels().size());
    // A step of 997 samples 11 channels, from index 0 to 9970, instead of comparing all of them.
    // The size check above must stop the test first, as the same index is used on both lists.
    for (std::size_t i = 0; i < first->channels().size(); i += 997)
        EXPECT_EQ(first->channels()[i]->id(), second->channels()[i]->id());
    EXPECT_EQ(first->channels().front()->tvgId(), u"syn.bench.00001"_s);
    EXPECT_EQ(first->channels().back()->tvgId(), u"syn.bench.10000"_s);
}

TEST(SyntheticPlaylistGenerator, UsesConfiguredHosts) {
    nimbral::SyntheticPlaylistSettings settings;
    settings.samples.appleExamplesOrigin = u"http://127.0.0.1:9"_s;
    settings.logoHost = u"img.test.nimbral-benchmark.local"_s;
    const QString text = SyntheticPlaylistGenerator::generateRawM3uSync(settings);
    EXPECT_TRUE(text.contains(u"tvg-logo=\"https://img.test.nimbral-benchmark.local/logo_2.png\""_s));
    // The leading line feed shows that the address starts its own line and is not merely part of
    // an attribute.
    EXPECT_TRUE(text.contains(u"\nhttp://127.0.0.1:9/videos/streaming/examples/"_s));
    // Shows that the configured origin replaced the default everywhere, not just in one entry.
    EXPECT_FALSE(text.contains(u"apple.com"_s));
}
