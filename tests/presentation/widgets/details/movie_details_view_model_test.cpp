/*
 * Drives the movie details page against a real controller whose state is set up by hand, and reads
 * back what the hero, the cast section and the page frame show. Each test opens the page on one
 * movie, changes the controller either directly or through a page action, lets pending work
 * settle, and then checks the new state. Fields set directly on the controller announce nothing by
 * themselves, so the helpers that do this also notify the page.
 */
#include "domain/models/continue_watching_entry.h"
#include "l10n/app_localizations.h"
#include "presentation/widgets/details/details_page_fixture.h"
#include "presentation/widgets/details/movie_details_view_model.h"
#include "support/controller/document_builder.h"
#include "support/controller/playback_fixtures.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"

namespace nimbral {
namespace {

using testing::DocumentBuilder;
using testing::PlayerControllerPeer;

// The name carries a language prefix and a year so that the tests can see both removed from the
// title: "EN - Arrival (2016)" becomes "Arrival".
VodItemPtr movie42() {
    VodItem::Fields fields;
    fields.id = u"42"_qs;
    fields.number = 1;
    fields.name = u"EN - Arrival (2016)"_qs;
    fields.category = u"Sci-Fi"_qs;
    fields.streamUrl = u"http://127.0.0.1:9/movie/42.mkv"_qs;
    fields.containerExtension = u"mkv"_qs;
    fields.releaseYear = u"2016"_qs;
    fields.plot = u"Linguists meet visitors."_qs;
    // Mixes comma, slash, bullet, bar and semicolon as separators. The empty pieces, such as the
    // one between the two slashes, must vanish, which leaves five trimmed genres.
    fields.genre = u" Drama, Sci-Fi //Mystery•Thriller | ; War "_qs;
    fields.durationLabel = u"01:56:00"_qs;
    return std::make_shared<const VodItem>(std::move(fields));
}

// The year differs from the catalogue's 2016, so a test can tell which source the page used. An
// absent plot and an empty one are different inputs here.
VodDetails detailsOf(const VodItemPtr &movie, std::optional<QString> plot) {
    VodDetails::Fields fields;
    fields.movie = movie;
    fields.plot = std::move(plot);
    fields.releaseYear = u"2017"_qs;
    fields.director = u"Denis Villeneuve"_qs;
    return VodDetails(std::move(fields));
}

class MovieDetailsViewModelTest : public testing::DetailsPageFixture {
protected:
    // The selection is in place before the view model is built, because the tests read the page
    // straight after this call without settling. The returned reference lasts until the next open
    // or TearDown.
    MovieDetailsViewModel &open(std::optional<VodDetails> details = std::nullopt) {
        PlayerControllerPeer &controller = rig.build();
        controller.applyPlaylistDocument(DocumentBuilder().movieItem(m_movie).build(), false);
        controller.m_selectedMovie = m_movie;
        controller.m_selectedMovieDetails = std::move(details);
        m_page = std::make_unique<MovieDetailsViewModel>(controller, homeState, l10n, DetailsPageServices{});
        return *m_page;
    }

    // Needs an open page. The entry goes straight into the controller's map, so the cached
    // progress has to be invalidated and the page notified by hand, or the hero would keep its old
    // labels.
    void saveProgress(int64_t seconds) {
        const ContinueWatchingEntry entry = testing::movieEntry(m_movie->id(), seconds, Instant::fromMillis(0, false));
        rig.controller().m_continueWatchingByKey.insertOrAssign(entry.contentKey(), entry);
        rig.controller()._invalidateContinueWatchingCache();
        notifyAndSettle(*m_page);
    }

    // Nothing is really played: a ready-made snapshot replaces the current one. Height and codec
    // are fixed, so a missing width alone stands for a stream without a picture.
    void play(const QString &channelId, std::optional<int64_t> width) {
        PlaybackSnapshot::Changes video;
        video.videoWidth = width;
        video.videoHeight = 1080;
        video.videoCodec = u"hevc"_qs;
        rig.controller().m_currentSnapshot =
            testing::snapshotOf(testing::liveChannel(channelId), PlaybackStatus::playing, video);
        notifyAndSettle(*m_page);
    }

    const DetailsHeroState &hero() { return m_page->hero()->state(); }
    const CastSectionState &cast() { return m_page->cast()->state(); }

    void TearDown() override {
        DetailsPageFixture::TearDown();
        m_page.reset();
    }

    VodItemPtr m_movie = movie42();
    std::unique_ptr<MovieDetailsViewModel> m_page;
};

TEST_F(MovieDetailsViewModelTest, WithoutDetailsTheCatalogueItemFillsTheHero) {
    MovieDetailsViewModel &page = open();
    EXPECT_TRUE(page.page().shown);
    EXPECT_EQ(page.page().title, "Arrival");
    EXPECT_EQ(page.page().backLabel, "Back to Movies");
    EXPECT_EQ(page.page().chipText, "");
    EXPECT_EQ(hero().title, "Arrival");
    EXPECT_EQ(hero().yearText, "2016");
    EXPECT_EQ(hero().genres, (QStringList{"Drama", "Sci-Fi", "Mystery", "Thriller", "War"}));
    // The hours and minutes are worked out from the label "01:56:00", which is kept in brackets
    // behind them.
    EXPECT_EQ(hero().durationText, "1h 56m (01:56:00)");
    EXPECT_EQ(hero().primaryLabel, "Play Movie");
    EXPECT_TRUE(hero().primaryShown);
    EXPECT_FALSE(hero().startOverShown);
    EXPECT_FALSE(hero().bannerShown);
    EXPECT_EQ(page.hero()->synopsis()->state().plot, "Linguists meet visitors.");
    // A container alone opens no media panel, and there is nothing else to show.
    EXPECT_FALSE(cast().hasAnyContent);
}

TEST_F(MovieDetailsViewModelTest, DetailsReplaceTheFallbacksAndAnEmptyPlotHasNone) {
    // An empty plot in the details is an answer of its own: it replaces the catalogue's plot
    // instead of falling back to it, and the page offers its no-synopsis sentence.
    open(detailsOf(m_movie, u""_qs));
    EXPECT_EQ(hero().yearText, "2017");
    EXPECT_EQ(m_page->hero()->synopsis()->state().plot, "");
    EXPECT_EQ(m_page->hero()->synopsis()->state().fallback, "No synopsis provided by this IPTV source.");
    ASSERT_EQ(cast().infoItems.size(), 1);
    EXPECT_EQ(cast().infoItems[0].toMap()["value"], "Denis Villeneuve");
}

TEST_F(MovieDetailsViewModelTest, SavedProgressResumesStartsOverAndGoesAway) {
    MovieDetailsViewModel &page = open();
    // 754 seconds are 12 minutes and 34 seconds, the time in the label below.
    saveProgress(754);
    EXPECT_EQ(hero().primaryLabel, "Resume (12:34)");
    EXPECT_TRUE(hero().startOverShown);
    EXPECT_EQ(hero().startOverLabel, "Start Over");
    EXPECT_TRUE(hero().bannerShown);
    EXPECT_TRUE(hero().removeShown);

    page.hero()->removeProgress();
    settle(page);
    // Asks the controller, not the page, to prove that the progress was deleted and not merely
    // hidden.
    EXPECT_FALSE(rig.controller().getMovieProgress(u"42"_qs));
    EXPECT_EQ(hero().primaryLabel, "Play Movie");
    EXPECT_FALSE(hero().startOverShown);
    EXPECT_FALSE(hero().bannerShown);
}

TEST_F(MovieDetailsViewModelTest, StartOverDropsTheProgressAndPlaysTheMovie) {
    MovieDetailsViewModel &page = open();
    saveProgress(754);
    page.hero()->startOver();
    settle(page);
    EXPECT_FALSE(rig.controller().getMovieProgress(u"42"_qs));
    ASSERT_TRUE(rig.controller().currentSnapshot().activeChannel());
    // A movie plays as a channel whose id is "movie_" plus its own id.
    EXPECT_EQ(rig.controller().currentSnapshot().activeChannel()->id(), "movie_42");
    EXPECT_FALSE(hero().startOverShown);
}

TEST_F(MovieDetailsViewModelTest, TheStreamsSizeShowsOnlyWhileThisMoviePlays) {
    struct Case {
        const char16_t *playing;
        std::optional<int64_t> width;
        bool mediaShown;
    };
    const Case cases[] = {
        {u"42", 1920, true},       // the movie's own id
        {u"movie_42", 1920, true}, // the id a movie plays under
        {u"movie_43", 1920, false},
        {u"movie_42", std::nullopt, false}, // no picture yet
    };
    // One page serves all the cases in turn, so the third also proves that a panel already shown
    // goes away when another movie plays.
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.playing).toStdString());
        play(QString::fromUtf16(c.playing), c.width);
        EXPECT_EQ(cast().mediaShown, c.mediaShown);
    }
    play(u"movie_42"_qs, 1920);
    m_page->cast()->toggleMediaInfo();
    QStringList chips;
    for (const QVariant &chip : cast().chips)
        chips << chip.toMap()["text"].toString();
    // Size and codec come from the snapshot, the container from the movie's own extension, since
    // the snapshot sets none.
    EXPECT_EQ(chips, (QStringList{"1080p FHD (1920×1080)", "HEVC", "MKV"}));
}

TEST_F(MovieDetailsViewModelTest, ProviderSpecsThatAreVerifiedWinOverTheStream) {
    VodDetails::Fields fields;
    fields.movie = m_movie;
    // The provider's 1280×720 deliberately contradicts the 1920×1080 stream started below, so the
    // first chip shows which of them won.
    MediaTechnicalSpecs::Fields specs;
    specs.width = 1280;
    specs.height = 720;
    fields.technicalSpecs = MediaTechnicalSpecs(specs);
    open(VodDetails(std::move(fields)));
    play(u"movie_42"_qs, 1920);
    m_page->cast()->toggleMediaInfo();
    ASSERT_FALSE(cast().chips.isEmpty());
    EXPECT_EQ(cast().chips[0].toMap()["text"], "720p HD (1280×720)");
}

TEST_F(MovieDetailsViewModelTest, TheFavouriteLabelFlips) {
    MovieDetailsViewModel &page = open();
    // The label names the state: the add text while the movie is no favourite, another once it is.
    // The controller is asked as well, so a label that flipped on its own would not pass.
    EXPECT_EQ(hero().favoriteLabel, en.favoriteAddTooltip());
    page.hero()->toggleFavorite();
    settle(page);
    EXPECT_TRUE(rig.controller().isFavoriteMovie(u"42"_qs));
    EXPECT_EQ(hero().favoriteLabel, en.detailsInFavorites());
    page.hero()->toggleFavorite();
    settle(page);
    EXPECT_EQ(hero().favoriteLabel, en.favoriteAddTooltip());
}

TEST_F(MovieDetailsViewModelTest, ClosingTheMovieHidesThePage) {
    MovieDetailsViewModel &page = open();
    // Going back clears the controller's selection, and the page hides because nothing is selected
    // any more.
    page.back();
    settle(page);
    EXPECT_FALSE(rig.controller().selectedMovie());
    EXPECT_FALSE(page.page().shown);
}

} // namespace
} // namespace nimbral
