/*
 * Drives the series details page against a controller whose selection, details, saved progress and
 * playback are set up by hand, then checks the hero, the season body and the episode rows. Most
 * tests open the page through the fixture, act on it, settle, and read the state again. Tests that
 * run a table of cases through whole pages build a separate controller for each case, while season
 * labels and overviews are checked by calling the rules directly. Much of the work lies in telling
 * apart the selected season, the episode with progress and the episode that plays, which need not
 * agree.
 */
#include "domain/models/continue_watching_entry.h"
#include "l10n/app_localizations.h"
#include "presentation/widgets/details/details_page_fixture.h"
#include "presentation/widgets/details/series_details_rules.h"
#include "presentation/widgets/details/series_details_view_model.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"

#include <QSignalSpy>

namespace nimbral {
namespace {

using testing::DocumentBuilder;
using testing::PlayerControllerPeer;
using testing::seriesEpisode;
using Body = SeriesDetailsViewModel::Body;

// Carries its own stream address, title and numbers, so it can be resumed even when the series no
// longer lists the episode. The duration is fixed at 1200 seconds; position is in seconds too.
ContinueWatchingEntry savedEpisode(const QString &episodeId, std::optional<int64_t> season,
                                   std::optional<int64_t> number, int64_t position) {
    ContinueWatchingEntry::Fields fields;
    fields.contentKey = ContinueWatchingEntry::episodeKey(u"s1", episodeId);
    fields.kind = ContinueWatchingKind::episode;
    fields.itemId = episodeId;
    fields.seriesId = u"s1"_qs;
    fields.seriesName = u"Show s1"_qs;
    fields.seasonNumber = season;
    fields.episodeNumber = number;
    fields.title = u"Episode "_qs + episodeId;
    fields.streamUrl = u"http://127.0.0.1:9/series/"_qs + episodeId + u".mkv"_qs;
    fields.containerExtension = u"mkv"_qs;
    fields.positionSeconds = position;
    fields.durationSeconds = 1200;
    fields.updatedAt = Instant::fromMillis(1'760'000'000'000, false);
    return ContinueWatchingEntry(std::move(fields));
}

// Episode ids run from x1 upwards in every season built here and so repeat between seasons. Use it
// where names and counts matter, not where an episode must be found by its id.
SeriesSeason seasonNamed(std::optional<int64_t> number, const QString &name, int episodes,
                         std::optional<QString> overview = std::nullopt) {
    SeriesEpisodeList list;
    for (int i = 1; i <= episodes; ++i)
        list.push_back(seriesEpisode(QStringLiteral("x%1").arg(i), number, i));
    SeriesSeason::Fields fields;
    fields.seasonNumber = number;
    fields.name = name;
    fields.overview = std::move(overview);
    fields.episodes = std::make_shared<const SeriesEpisodeList>(std::move(list));
    return SeriesSeason(std::move(fields));
}

// Series "s1" with season 1 (a1, a2, a3) and season 2 (b1, b2, b3).
SeriesDetails twoSeasons(const SeriesItemPtr &series) {
    // The ids tell the season by letter and the place by digit, so b3 is the third episode of
    // season 2.
    return testing::detailsWithSeasons(
        series, {{1, {seriesEpisode(u"a1"_qs, 1, 1), seriesEpisode(u"a2"_qs, 1, 2), seriesEpisode(u"a3"_qs, 1, 3)}},
                 {2, {seriesEpisode(u"b1"_qs, 2, 1), seriesEpisode(u"b2"_qs, 2, 2), seriesEpisode(u"b3"_qs, 2, 3)}}});
}

class SeriesDetailsViewModelTest : public testing::DetailsPageFixture {
protected:
    // The arrange step runs after the selection is set but before the view model exists, so
    // progress or playback added there is already part of the first state the page shows. Without
    // details the page has only the catalogue item to go on. The returned reference lasts until
    // the next open or TearDown.
    SeriesDetailsViewModel &open(std::optional<SeriesDetails> details, int seasonIndex = 0,
                                 const std::function<void(PlayerControllerPeer &)> &arrange = {}) {
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(DocumentBuilder().seriesItem(m_series).build(), false);
        controller.m_selectedSeries = m_series;
        controller.m_selectedSeriesDetails = std::move(details);
        controller.m_selectedSeasonIndex = seasonIndex;
        if (arrange) arrange(controller);
        m_page = std::make_unique<SeriesDetailsViewModel>(controller, homeState, l10n, DetailsPageServices{});
        return *m_page;
    }

    // Static so that arrange callbacks can use it without capturing the fixture. Writing to the
    // map directly bypasses the controller's own bookkeeping, so the cache must be invalidated
    // here.
    static void save(PlayerControllerPeer &controller, const ContinueWatchingEntry &entry) {
        controller.m_continueWatchingByKey.insertOrAssign(entry.contentKey(), entry);
        controller._invalidateContinueWatchingCache();
    }

    // Empty when nothing plays. A playing episode reports "series_ep_" plus its id, not the bare
    // id.
    QString playingId() {
        const ChannelPtr &channel = rig.controller().currentSnapshot().activeChannel();
        return channel ? channel->id() : QString();
    }
    QStringList rowIds() {
        QStringList ids;
        for (int row = 0; row < m_page->episodes()->rowCount(); ++row)
            ids << m_page->episodes()->rowAt(row)->id;
        return ids;
    }

    const DetailsHeroState &hero() { return m_page->hero()->state(); }
    const SeriesDetailsBody &body() { return m_page->body(); }

    void TearDown() override {
        DetailsPageFixture::TearDown();
        m_page.reset();
    }

    // Replace this before calling open if a test needs another item, since open hands it to the
    // controller as both playlist entry and selection.
    SeriesItemPtr m_series = testing::showSeries(u"s1"_qs, {}, true);
    std::unique_ptr<SeriesDetailsViewModel> m_page;
};

TEST_F(SeriesDetailsViewModelTest, ProgressInAnotherSeasonResumesAndStartsThatEpisodeOver) {
    // The first season is selected while the progress belongs to the second, so the hero has to
    // look beyond the selected season. 754 seconds give the 12:34 in the label.
    SeriesDetailsViewModel &page = open(twoSeasons(m_series), 0, [](PlayerControllerPeer &controller) {
        save(controller, savedEpisode(u"b3"_qs, 2, 3, 754));
    });
    EXPECT_EQ(hero().primaryLabel, "Resume S02E03 (12:34)");
    EXPECT_TRUE(hero().startOverShown);
    EXPECT_TRUE(hero().bannerShown);
    // Offering to resume b3 does not switch the list, which stays on season 1.
    EXPECT_EQ(rowIds(), (QStringList{"a1", "a2", "a3"}));

    page.hero()->primaryAction();
    settle(page);
    EXPECT_EQ(playingId(), "series_ep_b3");

    // Plays b3 again, not the first episode of the selected season, and drops the saved position.
    // Compare the next test, where the saved episode is not in the list.
    page.hero()->startOver();
    settle(page);
    EXPECT_EQ(playingId(), "series_ep_b3");
    EXPECT_FALSE(rig.controller().getEpisodeProgress(u"s1"_qs, u"b3"_qs));
}

TEST_F(SeriesDetailsViewModelTest, ProgressOfAnEpisodeNoLongerListedStillResumes) {
    // Season 2 is selected, and no season holds an episode "gone". The label can therefore take
    // season 3, episode 9 and the 65 seconds, shown as 01:05, only from the saved entry.
    SeriesDetailsViewModel &page = open(twoSeasons(m_series), 1, [](PlayerControllerPeer &controller) {
        save(controller, savedEpisode(u"gone"_qs, 3, 9, 65));
    });
    EXPECT_EQ(hero().primaryLabel, "Resume S03E09 (01:05)");
    page.hero()->primaryAction();
    settle(page);
    EXPECT_EQ(playingId(), "series_ep_gone");

    // Start over plays the selected season's first episode.
    page.hero()->startOver();
    settle(page);
    EXPECT_EQ(playingId(), "series_ep_b1");
}

TEST_F(SeriesDetailsViewModelTest, PrimaryButtonWithoutProgress) {
    struct Case {
        const char *name;
        std::vector<std::pair<int64_t, SeriesEpisodeList>> seasons;
        QString playing; // "" for nothing
        const char *label;
        const char *plays;
    };
    // The label and the action answer different questions. "Playing Now" appears when any listed
    // episode of the series plays, under its prefixed or its bare id, yet the button still starts
    // the first episode of the selected season: with b1 playing it starts a1. An episode without
    // numbers gets the hero's fallback code E01.
    const Case cases[] = {
        {"plain", {{1, {seriesEpisode(u"a1"_qs, 1, 1)}}}, {}, "Play S01E01", "series_ep_a1"},
        {"first episode without numbers",
         {{1, {seriesEpisode(u"a1"_qs, std::nullopt, std::nullopt), seriesEpisode(u"a2"_qs, 1, 2)}}},
         {},
         "Play E01",
         "series_ep_a1"},
        {"an episode of another season plays",
         {{1, {seriesEpisode(u"a1"_qs, 1, 1)}}, {2, {seriesEpisode(u"b1"_qs, 2, 1)}}},
         u"series_ep_b1"_qs,
         "Playing Now",
         "series_ep_a1"},
        {"playing under its bare id", {{1, {seriesEpisode(u"a1"_qs, 1, 1)}}}, u"a1"_qs, "Playing Now", "series_ep_a1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh controller for each case keeps the playback started by one case from deciding
        // the label of the next. The page is declared after it and so is destroyed first.
        testing::ControllerRig local;
        PlayerControllerPeer &controller = local.build();
        controller.m_selectedSeries = m_series;
        // The playlist is not loaded here; selection and details are enough for the page and its
        // primary button.
        controller.m_selectedSeriesDetails = testing::detailsWithSeasons(m_series, c.seasons);
        if (!c.playing.isEmpty())
            controller.m_currentSnapshot =
                testing::snapshotOf(testing::liveChannel(c.playing), PlaybackStatus::playing);
        SeriesDetailsViewModel page(controller, homeState, l10n, DetailsPageServices{});
        EXPECT_EQ(page.hero()->state().primaryLabel, c.label);
        EXPECT_FALSE(page.hero()->state().startOverShown);
        page.hero()->primaryAction();
        // The action starts detached work, so the snapshot may be read only after that work has
        // run out.
        ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
        ASSERT_TRUE(controller.currentSnapshot().activeChannel());
        EXPECT_EQ(controller.currentSnapshot().activeChannel()->id(), c.plays);
    }
}

TEST_F(SeriesDetailsViewModelTest, ASeriesWithoutSeasonsHasNoPrimaryButtonAndSaysSo) {
    // Details that arrived with no seasons are not the same as missing details: the body states
    // that the source returned no episodes, and the chip stays empty instead of counting zeros.
    SeriesDetailsViewModel &page = open(testing::detailsWithSeasons(m_series, {}));
    EXPECT_FALSE(hero().primaryShown);
    EXPECT_EQ(body().kind, static_cast<int>(Body::NoSeasons));
    EXPECT_EQ(body().noSeasonsText, "No episodes were returned by the source for this series.");
    EXPECT_TRUE(body().seasonLabels.isEmpty());
    EXPECT_EQ(page.episodes()->rowCount(), 0);
    EXPECT_EQ(page.page().chipText, "");
}

TEST_F(SeriesDetailsViewModelTest, SeasonLabels) {
    struct Case {
        SeriesSeason season;
        const char *english;
        const char16_t *arabic;
    };
    // Specials are recognised by number 0 whatever the name, or by the name: "specials" even with
    // number 5, and " Season 0 " after trimming. Other names are kept as given, except that
    // "Season 3" on season 3 counts as generic and is translated. Kept names are wrapped in a
    // first-strong isolate (U+2068 to U+2069), so their direction cannot disturb the count behind
    // them; the unnumbered group goes without.
    const Case cases[] = {
        {seasonNamed(0, u"Bonus"_qs, 2), "Specials (2)", u"حلقات خاصة (2)"},
        {seasonNamed(5, u"specials"_qs, 1), "Specials (1)", u"حلقات خاصة (1)"},
        {seasonNamed(std::nullopt, u" Season 0 "_qs, 4), "Specials (4)", u"حلقات خاصة (4)"},
        {seasonNamed(3, u"Season 3"_qs, 10), "Season 3 (10)", nullptr},
        {seasonNamed(3, u"Part Three"_qs, 10), "\u2068Part Three\u2069 (10)", u"\u2068Part Three\u2069 (10)"},
        {seasonNamed(4, u"Season 3"_qs, 1), "\u2068Season 3\u2069 (1)",
         u"\u2068Season 3\u2069 (1)"}, // the name must carry its own number
        {seasonNamed(std::nullopt, u"Episodes (Unnumbered Season)"_qs, 7), "Episodes (Unnumbered Season) (7)",
         u"Episodes (Unnumbered Season) (7)"},
    };
    L10nBridge arabic{QLocale(QLocale::Arabic)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(SeriesDetailsRules::seasonOptionLabel(c.season, en), c.english);
        // A null marks the generic name, whose Arabic text is compared after the loop with the
        // localization's own season label.
        if (c.arabic) {
            EXPECT_EQ(SeriesDetailsRules::seasonOptionLabel(c.season, arabic.localizations()),
                      QString::fromUtf16(c.arabic));
        }
    }
    EXPECT_EQ(SeriesDetailsRules::seasonOptionLabel(seasonNamed(3, u"Season 3"_qs, 10), arabic.localizations()),
              arabic.localizations().seriesSeasonTabLabel(3, 10));
}

TEST_F(SeriesDetailsViewModelTest, AnIndexBeyondTheSeasonsShowsTheLast) {
    SeriesDetails::Fields fields;
    fields.series = m_series;
    fields.seasons = {seasonNamed(1, u"Season 1"_qs, 1), seasonNamed(2, u"Season 2"_qs, 2),
                      seasonNamed(3, u"Season 3"_qs, 3)};
    // Index 7 with three seasons is brought back to 2, the last valid one, instead of leaving the
    // body empty.
    SeriesDetailsViewModel &page = open(SeriesDetails(std::move(fields)), 7);
    EXPECT_EQ(body().kind, static_cast<int>(Body::Season));
    EXPECT_EQ(body().seasonIndex, 2);
    EXPECT_EQ(body().seasonLabels, (QStringList{"Season 1 (1)", "Season 2 (2)", "Season 3 (3)"}));
    EXPECT_EQ(body().episodeCountText, "3 Episodes");
    EXPECT_EQ(body().seasonCountText, "3 Seasons");
    EXPECT_EQ(page.episodes()->rowCount(), 3);
    // The chip counts the whole series, 1 + 2 + 3 = 6 episodes, while the count text above covers
    // only the season on show.
    EXPECT_EQ(page.page().chipText, "3 Seasons • 6 Episodes");

    // A chosen season shows once the controller has taken it.
    page.selectSeason(0);
    settle(page);
    EXPECT_EQ(body().seasonIndex, 0);
    EXPECT_EQ(page.episodes()->rowCount(), 1);
}

TEST_F(SeriesDetailsViewModelTest, BodyPrecedence) {
    struct Case {
        const char *name;
        bool loading;
        std::optional<QString> error;
        int kind;
    };
    // All the cases keep complete details with two seasons, so loading and error must each hide
    // seasons that are already there. The first case also sets an error, to show that loading
    // comes before it.
    const Case cases[] = {
        {"loading wins over an earlier error", true, u"Timed out"_qs, static_cast<int>(Body::Loading)},
        {"error", false, u"Timed out"_qs, static_cast<int>(Body::Error)},
        {"seasons", false, std::nullopt, static_cast<int>(Body::Season)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testing::ControllerRig local;
        PlayerControllerPeer &controller = local.build();
        controller.m_selectedSeries = m_series;
        controller.m_selectedSeriesDetails = twoSeasons(m_series);
        controller.m_isLoadingSeriesDetails = c.loading;
        controller.m_seriesDetailsError = c.error;
        SeriesDetailsViewModel page(controller, homeState, l10n, DetailsPageServices{});
        EXPECT_EQ(page.body().kind, c.kind);
        // Each text is filled only for its own body, so the earlier error must not show through
        // while loading. The series name is isolated inside its quotes, as season names are in
        // their labels.
        EXPECT_EQ(page.body().loadingText,
                  c.loading ? u"Fetching seasons and episodes for \"\u2068Show s1\u2069\"..."_qs : QString());
        EXPECT_EQ(page.body().errorText, c.kind == static_cast<int>(Body::Error) ? *c.error : QString());
        // The rows follow the body: outside the season view the model is empty, although the
        // details hold three episodes for the selected season.
        EXPECT_EQ(page.episodes()->rowCount(), c.kind == static_cast<int>(Body::Season) ? 3 : 0);
    }
}

TEST_F(SeriesDetailsViewModelTest, AnOverviewEqualToThePlotIsNotRepeated) {
    struct Case {
        std::optional<QString> overview;
        const char *shown;
    };
    // The overview is trimmed before it is compared with the plot, so extra spaces do not make it
    // count as different. A blank one is treated like a missing one.
    const Case cases[] = {
        {u"  A town keeps a secret. "_qs, ""},
        {u"The first winter."_qs, "The first winter."},
        {u"   "_qs, ""},
        {std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(SeriesDetailsRules::visibleOverview(seasonNamed(1, u"Season 1"_qs, 1, c.overview),
                                                      u"A town keeps a secret."_qs),
                  c.shown);
    }
    // With no plot there is nothing the overview could repeat, so it is shown.
    EXPECT_EQ(SeriesDetailsRules::visibleOverview(seasonNamed(1, u"Season 1"_qs, 1, u"Alone"_qs), std::nullopt),
              "Alone");
}

TEST_F(SeriesDetailsViewModelTest, RowsShowThePlayingEpisodeItsProgressAndItsOwnStill) {
    // The three episodes cover the three picture cases in order: one that shares the season's
    // cover, one with a still of its own, and one with no picture.
    SeriesEpisodeList episodes{seriesEpisode(u"a1"_qs, 1, 1, {}, u"https://img.example/season1.jpg"_qs),
                               seriesEpisode(u"a2"_qs, 1, 2, {}, u"https://img.example/still-a2.jpg"_qs),
                               seriesEpisode(u"a3"_qs, 1, 3)};
    SeriesDetailsViewModel &page = open(
        testing::detailsWithSeasons(m_series, {{1, std::move(episodes)}}), 0, [](PlayerControllerPeer &controller) {
            save(controller, savedEpisode(u"a2"_qs, 1, 2, 300));
            // Playback and progress are put on the same episode, so the row has to show Playing
            // and still keep its summary.
            controller.m_currentSnapshot =
                testing::snapshotOf(testing::liveChannel(u"series_ep_a2"_qs), PlaybackStatus::playing);
        });
    const EpisodeRow *first = page.episodes()->rowAt(0);
    const EpisodeRow *second = page.episodes()->rowAt(1);
    // rowAt gives a pointer, so both rows are confirmed before the checks below read through them.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->thumbnailSource, ""); // the season's cover is no still of its own
    EXPECT_FALSE(first->playing);
    EXPECT_EQ(first->playLabel, "Play");
    EXPECT_TRUE(second->thumbnailSource.startsWith(u"image://art/"));
    EXPECT_TRUE(second->playing);
    EXPECT_TRUE(second->hasProgress);
    EXPECT_EQ(second->playLabel, "Playing");
    // 300 of 1200 seconds leave 900, which is 15 minutes.
    EXPECT_EQ(second->summary, "05:00 / 20:00 (15m left)");

    // Removing a row's progress reaches the controller; the row follows without a reset.
    QSignalSpy resets(page.episodes(), &QAbstractItemModel::modelReset);
    // The row index is all the caller gives; the model looks up the progress key, and the
    // controller deletes the entry behind it.
    page.episodes()->removeProgress(1);
    settle(page);
    EXPECT_FALSE(rig.controller().getEpisodeProgress(u"s1"_qs, u"a2"_qs));
    // Fetched again instead of read through the earlier pointer, which was taken before the rows
    // were updated.
    EXPECT_FALSE(page.episodes()->rowAt(1)->hasProgress);
    EXPECT_EQ(resets.count(), 0);

    // Index 2 is the third episode. It takes over from a2, which was set as playing at the start.
    page.episodes()->play(2);
    settle(page);
    EXPECT_EQ(playingId(), "series_ep_a3");
}

TEST_F(SeriesDetailsViewModelTest, HeroFallsBackToTheCatalogueItemWithoutDetails) {
    SeriesItem::Fields fields;
    fields.id = u"s1"_qs;
    fields.name = u"Dark (2017)"_qs;
    fields.category = u"Drama"_qs;
    fields.backdropUrl = u"https://img.example/dark-wide.jpg"_qs;
    fields.plot = u"A town keeps a secret."_qs;
    fields.genre = u"Drama|Mystery"_qs;
    fields.releaseDate = u"2017-12-01"_qs;
    // Swapped in before open, so that the controller and the page both work with this item.
    m_series = std::make_shared<const SeriesItem>(std::move(fields));
    // The state between choosing a series and receiving its details: the hero is already filled
    // from the catalogue while the body still loads. The primary button stays hidden, as no
    // episode is known that it could play.
    SeriesDetailsViewModel &page =
        open(std::nullopt, 0, [](PlayerControllerPeer &controller) { controller.m_isLoadingSeriesDetails = true; });
    EXPECT_EQ(hero().title, "Dark");
    EXPECT_EQ(hero().yearText, "2017");
    EXPECT_EQ(hero().genres, (QStringList{"Drama", "Mystery"}));
    EXPECT_FALSE(hero().primaryShown);
    EXPECT_EQ(page.hero()->synopsis()->state().plot, "A town keeps a secret.");
    EXPECT_EQ(body().kind, static_cast<int>(Body::Loading));
    EXPECT_EQ(page.page().backLabel, "Back to Series");
    // Without details the release date comes from the series.
    ASSERT_EQ(page.cast()->state().infoItems.size(), 1);
    EXPECT_EQ(page.cast()->state().infoItems[0].toMap()["value"], "2017-12-01");
}

} // namespace
} // namespace nimbral
