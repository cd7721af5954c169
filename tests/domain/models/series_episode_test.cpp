/*
 * Covers how an episode derives its display text, its artwork and a playable channel from raw
 * provider values. The season and episode code comes first, the title is then cleaned of the
 * series name and that code, and the display label and the channel name are built from both
 * results. Artwork addresses are reduced to keys, so a thumbnail that merely repeats the season or
 * series image can be dropped. Two further tests check that both ways of constructing an episode
 * agree and that the less common fields survive copying.
 */
#include "domain/models/series_episode.h"

#include "domain/models/catalog_test_text.h"
#include "domain/models/synthetic_benchmark_domain.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace nimbral {
namespace {

using testing::expectedText;
using testing::optionalText;
using testing::utf8;

// The id, the stream address and the Referer header are fixed, and the channel test at the end
// expects these same values.
SeriesEpisode makeEpisode(std::optional<int64_t> season, std::optional<int64_t> episode, const QString &title,
                          std::optional<QString> posterUrl = std::nullopt) {
    SeriesEpisode::Fields fields;
    fields.id = QStringLiteral("1001");
    fields.seasonNumber = season;
    fields.episodeNumber = episode;
    fields.title = title;
    fields.streamUrl = QStringLiteral("http://example.test/series/1001.mkv");
    fields.posterUrl = std::move(posterUrl);
    fields.httpHeaders.insertOrAssign(QStringLiteral("Referer"), QStringLiteral("http://example.test/"));
    return SeriesEpisode(std::move(fields));
}

TEST(SeriesEpisodeTest, EpisodeCodePrefix) {
    struct Case {
        std::optional<int64_t> season;
        std::optional<int64_t> episode;
        const char *expected;
    };
    // Numbers are padded with zeros to two digits and never cut, so 120 stays as it is. Without a
    // season the form changes to "Ep 07", but without an episode number there is no code at all,
    // even when the season is known.
    const Case cases[] = {
        {1, 2, "S01E02"},
        {3, 120, "S03E120"},
        {0, 1, "S00E01"},
        {std::nullopt, 7, "Ep 07"},
        {4, std::nullopt, nullptr},
        {std::nullopt, std::nullopt, nullptr},
        // Padding is QString::number's text right-justified to two units, so a sign counts as one.
        {-1, -5, "S-1E-5"},
        {12345678901, 0, "S12345678901E00"},
        {INT64_MIN, 1, "S-9223372036854775808E01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "none");
        EXPECT_EQ(utf8(makeEpisode(c.season, c.episode, QStringLiteral("t")).episodeCodePrefix()),
                  expectedText(c.expected));
    }
}

TEST(SeriesEpisodeTest, CleanSubtitleAndDisplayLabel) {
    struct Case {
        std::optional<int64_t> season;
        std::optional<int64_t> episode;
        const char16_t *title;
        const char16_t *seriesName;
        const char *subtitle;
        const char *label;
    };
    // The series name, the code in forms such as "S1 E2" or "1x02", and the separators around them
    // are removed from the title. "EN - Breaking Bad 1x02 | The Pilot" with the name "[4K]
    // Breaking Bad" leaves "The Pilot", so tags on either side don't prevent a match. A remainder
    // of "N/A" or "null" counts as no subtitle. The label joins code and subtitle, uses the code
    // alone if there is no subtitle, and falls back to the title if there is neither.
    const Case cases[] = {
        {1, 2, u"Breaking Bad - S01E02 - The Pilot", u"Breaking Bad", "The Pilot", "S01E02 \u2022 The Pilot"},
        {1, 2, u"Breaking Bad - S01E02 - The Pilot", nullptr, "The Pilot", "S01E02 \u2022 The Pilot"},
        {1, 2, u"breaking bad (2008): S1 E2 \u2013 The Pilot", u"Breaking Bad", "The Pilot", "S01E02 \u2022 The Pilot"},
        {1, 2, u"EN - Breaking Bad 1x02 | The Pilot", u"[4K] Breaking Bad", "The Pilot", "S01E02 \u2022 The Pilot"},
        {std::nullopt, 5, u"Episode 5", u"Show", nullptr, "Ep 05"},
        {2, 5, u"Season 2 - Episode 5 - Reunion", nullptr, "Reunion", "S02E05 \u2022 Reunion"},
        {std::nullopt, 5, u"Ep. 5: Reunion", nullptr, "Reunion", "Ep 05 \u2022 Reunion"},
        {std::nullopt, std::nullopt, u"Breaking Bad", u"Breaking Bad", nullptr, "Breaking Bad"},
        {std::nullopt, std::nullopt, u"[HD] Breaking Bad (2008)", u"breaking bad", nullptr, "Breaking Bad"},
        {1, 1, u"S01E01", nullptr, nullptr, "S01E01"},
        {1, 1, u"Show - S01E01 - N/A", u"Show", nullptr, "S01E01"},
        {1, 1, u"Show - S01E01 - null", nullptr, nullptr, "S01E01"},
        {1, 1, u"Show: \u2022 - ", u"Show", nullptr, "S01E01"},
        {1, 1, u"Pilot", u"Show", "Pilot", "S01E01 \u2022 Pilot"},
        {1, 1, u"Show.Name - Pilot", u"Show.Name", "Pilot", "S01E01 \u2022 Pilot"}, // the name matches literally
        {1, 1, u"ShowXName - Pilot", u"Show.Name", "ShowXName - Pilot", "S01E01 \u2022 ShowXName - Pilot"},
        {std::nullopt, std::nullopt, u"   ", u"Show", nullptr, "   "},
        {1, 1, u"A (B) [C] \xD800 - S01E01 - Pilot", u"A (B) [C] \xD800", "Pilot", "S01E01 \u2022 Pilot"},
    };
    for (const Case &c : cases) {
        const SeriesEpisode episode = makeEpisode(c.season, c.episode, QString::fromUtf16(c.title));
        const std::optional<QString> seriesName = optionalText(c.seriesName);
        SCOPED_TRACE(utf8(episode.title()) + " / " + (seriesName ? utf8(*seriesName) : "none"));
        // The subtitle may be absent, so it is compared as an optional. The label below has text
        // in all cases; a blank title comes back unchanged.
        EXPECT_EQ(utf8(episode.cleanEpisodeSubtitle(seriesName)), expectedText(c.subtitle));
        EXPECT_EQ(utf8(episode.formatCleanDisplayLabel(seriesName)), c.label);
    }
}

TEST(SeriesEpisodeTest, ArtworkAssetKeys) {
    struct Case {
        const char16_t *url;
        const char *key;
    };
    const Case cases[] = {
        {u"https://image.tmdb.org/t/p/w300/AbC.jpg", "tmdb:abc.jpg"},
        {u"http://other.host:8080/T/P/original/AbC.jpg?x=1", "tmdb:abc.jpg"},
        {u"https://Cdn.Example.com:8443/Posters/A.JPG?size=small#top", "cdn.example.com/posters/a.jpg"},
        {u"/posters/A.jpg?v=2", "/posters/a.jpg"},
        {u"http://h/a/../b.jpg", "h/b.jpg"},
        {u"http://h:port/x", "http://h:port/x"}, // does not parse: the lower-cased text
        {u"  ", nullptr},
        {nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<QString> url = optionalText(c.url);
        SCOPED_TRACE(url ? utf8(*url) : "none");
        EXPECT_EQ(utf8(SeriesEpisode::normalizeArtworkAssetKey(url)), expectedText(c.key));
    }

    const auto text = [](const char16_t *value) { return optionalText(value); };
    // The sizes w300 and w1280 reduce to the same key, and so do addresses that differ in their
    // query.
    EXPECT_TRUE(SeriesEpisode::isSameArtworkAsset(text(u"https://image.tmdb.org/t/p/w300/abc.jpg"),
                                                  text(u"https://image.tmdb.org/t/p/w1280/abc.jpg")));
    EXPECT_TRUE(SeriesEpisode::isSameArtworkAsset(text(u"http://h/a.jpg?x=1"), text(u"http://h/a.jpg?x=2")));
    EXPECT_FALSE(SeriesEpisode::isSameArtworkAsset(text(u"http://h/a.jpg"), text(u"http://h/b.jpg")));
    // Two missing keys don't count as the same image, otherwise absent artwork would match other
    // absent artwork.
    EXPECT_FALSE(SeriesEpisode::isSameArtworkAsset(std::nullopt, std::nullopt));
    EXPECT_FALSE(SeriesEpisode::isSameArtworkAsset(text(u" "), text(u" ")));
}

TEST(SeriesEpisodeTest, ResolveEpisodeThumbnailUrl) {
    // Built from the shared constant, so the case follows the pseudo domain if that is changed.
    const QString syntheticLogo =
        QStringLiteral("https://logos.") + kSyntheticBenchmarkPseudoDomain.toString() + QStringLiteral("/logo_2.png");
    struct Case {
        std::optional<QString> poster;
        const char16_t *seasonCover;
        const char16_t *seriesPoster;
        const char *expected;
    };
    // A poster is used, after trimming, if it is a web address and shows something other than the
    // season cover or series poster. The second case is refused because "?w=300" doesn't make it a
    // different image, and the third because the two TMDB addresses differ in size alone.
    // Synthetic logos, ftp addresses and relative paths give nothing.
    const Case cases[] = {
        {QStringLiteral(" https://img.test/ep1.jpg "), u"https://img.test/season.jpg", u"https://img.test/series.jpg",
         "https://img.test/ep1.jpg"},
        {QStringLiteral("https://img.test/series.jpg?w=300"), nullptr, u"https://img.test/series.jpg", nullptr},
        {QStringLiteral("https://image.tmdb.org/t/p/w300/s.jpg"), u"https://image.tmdb.org/t/p/original/s.jpg", nullptr,
         nullptr},
        {syntheticLogo, nullptr, nullptr, nullptr},
        {QStringLiteral("ftp://img.test/ep1.jpg"), nullptr, nullptr, nullptr},
        {QStringLiteral("/relative/ep1.jpg"), nullptr, nullptr, nullptr},
        {QStringLiteral(""), nullptr, nullptr, nullptr},
        {std::nullopt, nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.poster ? utf8(*c.poster) : "none");
        const SeriesEpisode episode = makeEpisode(1, 1, QStringLiteral("t"), c.poster);
        // The fallback images are passed in for comparison and are not returned instead: a refused
        // poster gives an empty result, so the caller has to pick a substitute.
        EXPECT_EQ(utf8(episode.resolveEpisodeThumbnailUrl(optionalText(c.seasonCover), optionalText(c.seriesPoster))),
                  expectedText(c.expected));
    }
}

TEST(SeriesEpisodeTest, PartsAndFieldsGiveTheSameEpisode) {
    // One text holds three fields separated by bars: the id in units 0 to 2, the title in 17 units
    // from 4, and the stream address from 22 on. The string has its own variable because the views
    // below point into it.
    const QString text = QStringLiteral("ep1|Show S01E02 Pilot|http://h/s/1.mkv");
    const QStringView view(text);
    HttpHeaders headers;
    headers.insertOrAssign(QStringLiteral("Referer"), QStringLiteral("http://h/"));
    // Parts takes views into existing text and a shared header map, while Fields takes owned
    // strings and the headers by value. The two must lead to equal episodes.
    const SeriesEpisode fromParts(SeriesEpisode::Parts{
        .id = view.sliced(0, 3),
        .seasonNumber = 1,
        .episodeNumber = 2,
        .title = view.sliced(4, 17),
        .streamUrl = view.sliced(22),
        .posterUrl = QStringLiteral("http://h/p.jpg"),
        .containerExtension = QStringLiteral("mkv"),
        .httpHeaders = std::make_shared<const HttpHeaders>(headers),
    });
    const SeriesEpisode fromFields(SeriesEpisode::Fields{
        .id = QStringLiteral("ep1"),
        .seasonNumber = 1,
        .episodeNumber = 2,
        .title = QStringLiteral("Show S01E02 Pilot"),
        .streamUrl = QStringLiteral("http://h/s/1.mkv"),
        .posterUrl = QStringLiteral("http://h/p.jpg"),
        .containerExtension = QStringLiteral("mkv"),
        .httpHeaders = headers,
    });
    // The same checks run on both objects, so a field handled by one constructor and forgotten by
    // the other is caught. The optional fields that neither input sets must read as absent.
    for (const SeriesEpisode *episode : {&fromParts, &fromFields}) {
        EXPECT_EQ(utf8(episode->id()), "ep1");
        EXPECT_EQ(utf8(episode->title()), "Show S01E02 Pilot");
        EXPECT_EQ(utf8(episode->streamUrl()), "http://h/s/1.mkv");
        EXPECT_EQ(utf8(episode->posterUrl()), expectedText("http://h/p.jpg"));
        EXPECT_EQ(utf8(episode->containerExtension()), expectedText("mkv"));
        EXPECT_EQ(utf8(episode->episodeCodePrefix()), expectedText("S01E02"));
        EXPECT_EQ(episode->httpHeaders(), headers);
        EXPECT_EQ(episode->plot(), std::nullopt);
        EXPECT_EQ(episode->durationSeconds(), std::nullopt);
        EXPECT_EQ(episode->technicalSpecs(), std::nullopt);
        EXPECT_FALSE(episode->hasExplicitThumbnail());
    }
}

// Sets the plot, the duration values and the thumbnail flag, which the construction test above
// leaves at their defaults. No headers are given, and the accessor must still return an empty map.
TEST(SeriesEpisodeTest, KeepsTheFieldsAnM3uEpisodeLacks) {
    SeriesEpisode::Fields fields;
    fields.id = QStringLiteral("x1");
    fields.title = QStringLiteral("t");
    fields.plot = QStringLiteral("A plot");
    fields.durationLabel = QStringLiteral("45m");
    fields.durationSeconds = 2700;
    fields.hasExplicitThumbnail = true;
    const SeriesEpisode episode(std::move(fields));
    EXPECT_EQ(utf8(episode.plot()), expectedText("A plot"));
    EXPECT_EQ(utf8(episode.durationLabel()), expectedText("45m"));
    EXPECT_EQ(episode.durationSeconds(), 2700);
    EXPECT_TRUE(episode.hasExplicitThumbnail());
    EXPECT_TRUE(episode.httpHeaders().empty());

    // Copies share the out-of-line fields and stay intact when the original goes.
    std::optional<SeriesEpisode> original(episode);
    // The copy is taken while the original exists and read after it has been destroyed.
    const SeriesEpisode copy = *original;
    original.reset();
    EXPECT_EQ(utf8(copy.plot()), expectedText("A plot"));
}

TEST(SeriesEpisodeTest, ToPlayableChannel) {
    // The title repeats the series name and the code. The channel name must contain each of them
    // once, so it has to be built from the cleaned subtitle.
    const SeriesEpisode episode = makeEpisode(1, 2, QStringLiteral("Breaking Bad - S01E02 - The Pilot"),
                                              QStringLiteral("http://example.test/ep.jpg"));
    const Channel channel = episode.toPlayableChannel(QStringLiteral("Breaking Bad"));
    // The prefix is put before the episode id, and the channel number is the episode number, not
    // the season's.
    EXPECT_EQ(utf8(channel.id()), "series_ep_1001");
    EXPECT_EQ(channel.number(), 2);
    // U+2068 opens a bidirectional isolate around the series name and U+2069 closes it, so a
    // right-to-left name can't reorder the code and the subtitle after it. The group name is
    // wrapped in the same way.
    EXPECT_EQ(utf8(channel.name()), "\u2068Breaking Bad\u2069 \u2014 S01E02 \u2022 The Pilot");
    EXPECT_EQ(utf8(channel.group()), "Series \u2022 \u2068Breaking Bad\u2069");
    EXPECT_EQ(utf8(channel.streamUrl()), "http://example.test/series/1001.mkv");
    // The logo is the episode's own poster.
    EXPECT_EQ(utf8(channel.logoUrl()), expectedText("http://example.test/ep.jpg"));
    EXPECT_EQ(channel.httpHeaders(), episode.httpHeaders());
    EXPECT_EQ(channel.tvgId(), std::nullopt);
    EXPECT_FALSE(channel.isSynthetic());

    // Without numbers the channel number is 0, and the title alone follows the dash, with no code
    // and no bullet.
    const Channel unnumbered =
        makeEpisode(std::nullopt, std::nullopt, QStringLiteral("Finale")).toPlayableChannel(QStringLiteral("Show"));
    EXPECT_EQ(unnumbered.number(), 0);
    EXPECT_EQ(utf8(unnumbered.name()), "\u2068Show\u2069 \u2014 Finale");

    // An override in the series name is closed inside its isolate, so the code after it keeps its order.
    const Channel overridden = episode.toPlayableChannel(QStringLiteral("\u202EdaB gnikaerB"));
    // U+202E starts a right-to-left override and U+202C ends it. The added U+202C must come before
    // the closing U+2069, so that the override ends within the isolate that contains it.
    EXPECT_EQ(utf8(overridden.name()), "\u2068\u202EdaB gnikaerB\u202C\u2069 \u2014 S01E02 \u2022 The Pilot");
    EXPECT_EQ(utf8(overridden.group()), "Series \u2022 \u2068\u202EdaB gnikaerB\u202C\u2069");
}

} // namespace
} // namespace nimbral
