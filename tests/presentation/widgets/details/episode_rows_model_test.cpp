/*
 * Checks how episodes become rows in a details list: the episode code text, the layout and
 * thumbnail rules, the row built from an episode plus its saved progress, and the model that holds
 * the rows and passes their buttons on. The rule tests call plain functions with tables of cases.
 * The row tests share one English localization and one episode through a fixture. The model test
 * is one long sequence in which each step starts from the rows the step before left behind.
 */
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/details/episode_code.h"
#include "presentation/widgets/details/episode_row_rules.h"
#include "presentation/widgets/details/episode_rows_model.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using Number = std::optional<int64_t>;

// The key is built from series "s1" and the episode id, so "e1" gives "episode:s1:e1", the string
// the remove action reports later. Season, episode number and title stay unset, so a row that
// shows them must have taken them from the episode.
ContinueWatchingEntry progressOf(const QString &episodeId, int64_t position, int64_t duration) {
    ContinueWatchingEntry::Fields fields;
    fields.contentKey = ContinueWatchingEntry::episodeKey(u"s1", episodeId);
    fields.kind = ContinueWatchingKind::episode;
    fields.itemId = episodeId;
    fields.seriesId = u"s1"_qs;
    fields.positionSeconds = position;
    fields.durationSeconds = duration;
    return ContinueWatchingEntry(std::move(fields));
}

TEST(EpisodeCodeTest, RowAndHeroCodes) {
    struct Case {
        Number season;
        Number episode;
        const char *row;
        const char *hero;
    };
    // The two codes treat gaps differently. A row needs only the episode number, so a lone 5 reads
    // E05, while the hero falls back to E01 as soon as either number is missing. Zero counts as a
    // number, not as a gap.
    const Case cases[] = {
        {1, 5, "S01E05", "S01E05"},     {std::nullopt, 5, "E05", "E01"},
        {1, std::nullopt, "EP", "E01"}, {std::nullopt, std::nullopt, "EP", "E01"},
        {2, 123, "S02E123", "S02E123"}, // three digits stay whole
        {12, 0, "S12E00", "S12E00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(episodeCode(c.season, c.episode), c.row);
        EXPECT_EQ(heroEpisodeCode(c.season, c.episode), c.hero);
    }
}

TEST(EpisodeRowRulesTest, CompactBelow460InsideTheCard) {
    struct Case {
        double width;
        EpisodeRowLayout layout;
    };
    // The limit itself belongs to the wide layout: 459.9 is still compact, 460 is not.
    const Case cases[] = {{459, {true, 96, 54, 10}},
                          {459.9, {true, 96, 54, 10}},
                          {460, {false, 124, 70, 14}},
                          {900, {false, 124, 70, 14}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(EpisodeRowRules::layout(c.width), c.layout);
    }
}

TEST(EpisodeRowRulesTest, OnlyLowerCaseHttpAddressesOffThePlaceholderDomainLoad) {
    struct Case {
        const char16_t *address;
        bool loads;
    };
    const Case cases[] = {
        {u"https://img.example/e1.jpg", true},
        {u"  http://img.example/e1.jpg ", true}, // trimmed first
        {u"HTTP://img.example/e1.jpg", false},
        {u"Https://img.example/e1.jpg", false},
        {u"ftp://img.example/e1.jpg", false},
        {u"https://nimbral-benchmark.local/e1.jpg", false},
        {u"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.address).toStdString());
        // The rule has to work without a cache. An empty source is how it says that there is no
        // picture to load.
        const EpisodeRowRules::ImageSource image =
            EpisodeRowRules::thumbnailSource(QString::fromUtf16(c.address), nullptr);
        EXPECT_EQ(!image.source.isEmpty(), c.loads);
    }
    ArtworkCache cache;
    // The image is stored under the decode width the rules use, so the lookup for e1 finds it. e2
    // was never inserted and must miss, although its address is just as valid.
    cache.insert(u"https://img.example/e1.jpg"_qs, EpisodeRowRules::kThumbnailDecodeWidth,
                 QImage(4, 4, QImage::Format_RGB32));
    EXPECT_TRUE(EpisodeRowRules::thumbnailSource(u"https://img.example/e1.jpg"_qs, &cache).cached);
    EXPECT_FALSE(EpisodeRowRules::thumbnailSource(u"https://img.example/e2.jpg"_qs, &cache).cached);
}

class EpisodeRowTest : public ::testing::Test {
protected:
    // Must stay above the reference below it: members are initialized in declaration order, and en
    // refers into this bridge.
    L10nBridge english{QLocale(QLocale::English)};
    const AppLocalizations &en = english.localizations();
    SeriesEpisode episode = testing::seriesEpisode(u"e5"_qs, 1, 5, u"The Bridge"_qs);
};

TEST_F(EpisodeRowTest, PlayLabelProgressAndButtons) {
    struct Case {
        const char *name;
        bool playing;
        std::optional<ContinueWatchingEntry> progress;
        const char *label;
        const char *summary;
        double bar;
    };
    // For 300 of 1200 seconds the bar is 300 / 1200 = 0.25 and 900 seconds, or 15 minutes, are
    // left. With a duration of 0 there is no fraction to compute, so the bar takes a fixed 0.35
    // and the text gives only the position, 125 seconds as 02:05. Playing wins over Resume in the
    // label but leaves summary and bar alone.
    const Case cases[] = {
        {"plain", false, std::nullopt, "Play", "", 0},
        {"saved", false, progressOf(u"e5"_qs, 300, 1200), "Resume", "05:00 / 20:00 (15m left)", 0.25},
        {"playing with progress", true, progressOf(u"e5"_qs, 300, 1200), "Playing", "05:00 / 20:00 (15m left)", 0.25},
        {"unknown duration", false, progressOf(u"e5"_qs, 125, 0), "Resume", "At 02:05", 0.35},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EpisodeRow row = episodeRow(episode, std::nullopt, c.playing, c.progress, en, nullptr);
        EXPECT_EQ(row.playLabel, c.label);
        EXPECT_EQ(row.playing, c.playing);
        EXPECT_EQ(row.hasProgress, c.progress.has_value());
        EXPECT_EQ(row.summary, c.summary);
        EXPECT_DOUBLE_EQ(row.progress, c.bar);
        EXPECT_EQ(row.progressKey, c.progress ? c.progress->contentKey() : QString());
        EXPECT_EQ(row.code, "S01E05");
        EXPECT_EQ(row.title, "The Bridge");
    }
}

TEST_F(EpisodeRowTest, TheProgressSummarySpeaksTheInterfaceLanguage) {
    const L10nBridge arabic{QLocale(QLocale::Arabic)};
    // The two times sit inside a left-to-right isolate (U+2066 to U+2069), which keeps position
    // before duration within the right-to-left sentence.
    EXPECT_EQ(episodeRow(episode, std::nullopt, false, progressOf(u"e5"_qs, 300, 1200), arabic.localizations(), nullptr)
                  .summary,
              u"\u206605:00 / 20:00\u2069 (متبقي 15 د)"_qs);
    EXPECT_EQ(
        episodeRow(episode, std::nullopt, false, progressOf(u"e5"_qs, 125, 0), arabic.localizations(), nullptr).summary,
        u"عند 02:05"_qs);
}

TEST_F(EpisodeRowTest, AnUpperCaseSchemeShowsTheSlate) {
    EXPECT_EQ(episodeRow(episode, u"HTTP://img.example/e5.jpg"_qs, false, std::nullopt, en, nullptr).thumbnailSource,
              "");
    EXPECT_TRUE(episodeRow(episode, u"http://img.example/e5.jpg"_qs, false, std::nullopt, en, nullptr)
                    .thumbnailSource.startsWith(u"image://art/"));
}

TEST_F(EpisodeRowTest, TheModelResetsOnlyForAnotherListAndActsOnItsRows) {
    const auto list = std::make_shared<const SeriesEpisodeList>(
        SeriesEpisodeList{testing::seriesEpisode(u"e1"_qs, 1, 1), testing::seriesEpisode(u"e2"_qs, 1, 2)});
    // Builds both rows afresh on each call, with just two things to vary: whether the second plays
    // and what progress the first has. A difference between two calls is therefore confined to a
    // known row.
    const auto rowsOf = [&](bool secondPlaying, std::optional<ContinueWatchingEntry> firstProgress) {
        return std::vector<EpisodeRow>{episodeRow((*list)[0], std::nullopt, false, firstProgress, en, nullptr),
                                       episodeRow((*list)[1], std::nullopt, secondPlaying, std::nullopt, en, nullptr)};
    };
    EpisodeRowsModel model;
    QStringList calls;
    model.setActions({[&](const SeriesEpisode &e) { calls << "play " + e.id(); },
                      [&](const SeriesEpisode &e) { calls << "start over " + e.id(); },
                      [&](const QString &key) { calls << "remove " + key; }});
    // Both spies are attached before the first setRows, so the counts below include the initial
    // fill.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.setRows(list, rowsOf(false, std::nullopt));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    // Same list pointer as before, so the model must compare rows and announce only row 1, where
    // playing changed.
    model.setRows(list, rowsOf(true, std::nullopt));
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.data(model.index(1), EpisodeRowsModel::PlayLabelRole), "Playing");

    // Start over and remove need saved progress on the row.
    model.startOver(0);
    model.removeProgress(0);
    // Now that e1 has progress, the same two calls go through. The earlier pair must leave no
    // trace in calls.
    model.setRows(list, rowsOf(true, progressOf(u"e1"_qs, 300, 1200)));
    model.play(1);
    model.startOver(0);
    model.removeProgress(0);
    // Past the last row, so it has to be ignored.
    model.play(7);
    EXPECT_EQ(calls, (QStringList{"play e2", "start over e1", "remove episode:s1:e1"}));

    // An equal copy behind a new pointer still resets: the list's identity decides, not its
    // contents.
    const auto other = std::make_shared<const SeriesEpisodeList>(SeriesEpisodeList{*list});
    model.setRows(other, rowsOf(true, std::nullopt));
    EXPECT_EQ(resets.count(), 2);
    model.setRows(nullptr, {});
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
} // namespace nimbral
