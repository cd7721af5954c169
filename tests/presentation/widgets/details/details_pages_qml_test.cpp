/*
 * Runs the series and movie details pages as real QML in a window and checks what a user sees
 * after clicks, wheel turns, resizes and language changes. A test puts the selected title into a
 * controller built on fakes, makes the view model over it and loads the page with that model. A
 * change then travels from the controller through changed() to a recompute the view model runs
 * later, and from there to the items. That is why changes are followed by settle(), and by
 * waitForFrame() where positions are measured. Scroll places are compared as offsets from the
 * list's origin, or as the row at the top edge.
 */
#include "core/async/run_detached.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/text_ink.h"
#include "presentation/widgets/details/movie_details_view_model.h"
#include "presentation/widgets/details/series_details_view_model.h"
#include "presentation/widgets/live/live_pane_qml_fixture.h"
#include "support/controller/controller_rig.h"
#include "support/controller/vod_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::PlayerControllerPeer;

// The wrapper supplies what the page's surroundings normally would: mirroring that follows the
// language and is inherited by the children, without which the right-to-left checks would fail.
// Its viewModel is required, so it has to be among the properties given to load().
const QByteArray kSeriesPage = R"(
import QtQuick
import Nimbral

Item {
    required property SeriesDetailsViewModel viewModel
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true

    SeriesDetailsPage {
        anchors.fill: parent
        viewModel: parent.viewModel
    }
}
)";

// Here the page itself is the root and receives viewModel directly. There is no mirroring, as its
// test stays in one language.
const QByteArray kMoviePage = R"(
import QtQuick
import Nimbral

MovieDetailsPage {}
)";

// Ids are the prefix and a number from 1: "b" with a count of 3 gives b1, b2 and b3. A prefix of
// its own for each season tells whose rows are on screen, and builtRows() depends on this form.
SeriesEpisodeList numberedEpisodes(const QString &prefix, int64_t season, int count) {
    SeriesEpisodeList episodes;
    for (int i = 1; i <= count; ++i)
        episodes.push_back(testing::seriesEpisode(prefix + QString::number(i), season, i));
    return episodes;
}

// The details pages in a window over the controller on fakes; the heroes' posters are decoded already, so
// nothing is fetched.
class DetailsPagesQmlTest : public testing::LivePaneQmlFixture {
protected:
    void SetUp() override {
        LivePaneQmlFixture::SetUp();
        // QTest's click clock runs for the whole process and is far ahead when other tests clicked before
        // this one: start there, so a helper that keeps a clock of its own fails here too.
        QTest::lastMouseTimestamp += 1000000;
        QImage poster(40, 60, QImage::Format_RGB32);
        poster.fill(QColor(0xFF64748B));
        // The cache is filled for the ids s1 and m1 at the hero's decode width. A test with
        // another id or poster address has to add its own image, or the page will try to fetch
        // one.
        for (const QString &id : {u"s1"_qs, u"m1"_qs})
            artworkCache->insert(u"https://img.example/"_qs + id + u".jpg"_qs, kDetailsPosterDecodeWidth, poster);
    }

    void TearDown() override {
        // Detached work and image loads end first, while the page, the view models and the
        // controller they may report to still exist.
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        if (QQuickItem *root = view().rootObject()) testing::spinUntil([root] { return !anyImageLoading(root); });
        LivePaneQmlFixture::TearDown();
        // The page holds the view models by raw pointer, so they are released after the base has
        // run its own TearDown.
        m_series.reset();
        m_movie.reset();
    }

    QQuickItem *loadSeries(std::vector<std::pair<int64_t, SeriesEpisodeList>> seasons, QSize size,
                           SeriesItemPtr series = testing::showSeries(u"s1"_qs, {}, true)) {
        // The selected series and its details are written straight into the controller before the
        // view model is made, so the page opens on complete data. The result is null when loading
        // fails, and callers should assert on it.
        PlayerControllerPeer &controller = rig.build();
        controller.m_selectedSeries = series;
        controller.m_selectedSeriesDetails = testing::detailsWithSeasons(series, std::move(seasons));
        m_series = std::make_unique<SeriesDetailsViewModel>(controller, homeState, services().l10n(),
                                                            DetailsPageServices{{}, artworkCache});
        return load(kSeriesPage, size, {{"viewModel", QVariant::fromValue(m_series.get())}});
    }

    void settle(DetailsPageViewModel &page) {
        // Both conditions must hold at the same moment, since a task that ends may leave a
        // recompute pending. The assertion ends just this helper when it fails; the calling test
        // goes on.
        ASSERT_TRUE(
            testing::spinUntil([&] { return async::runningDetachedTasks() == 0 && !page.isRecomputePending(); }));
        QCoreApplication::processEvents();
    }

    // Rows currently built (pooled rows are hidden).
    static void builtRows(QQuickItem *from, const QString &prefix, QStringList &ids) {
        // A hidden item ends the search with its whole subtree, which leaves out pooled rows.
        if (!from || !from->isVisible()) return;
        // What follows the prefix must be a number above 0. With the prefix "e", "e12" counts,
        // while "episode_row_area_e2" starts with the same letter but leaves "pisode_row_area_e2",
        // which converts to 0, so the search goes on below it.
        if (from->objectName().startsWith(prefix) && from->objectName().mid(prefix.size()).toInt() > 0) {
            ids << from->objectName();
            return;
        }
        for (QQuickItem *child : from->childItems())
            builtRows(child, prefix, ids);
    }

    void click(QQuickItem *item) {
        ASSERT_TRUE(item);
        // The click goes to the item's middle in scene coordinates. Nothing is scrolled into view
        // first, so the item has to lie inside the window.
        QTest::mouseClick(&view(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Opens the season drop-down and clicks the season's entry in its menu.
    void chooseSeason(int index) {
        click(visualItem("series_season_dropdown"));
        // The index counts from 0, so option 1 is the second season.
        const QString name = u"series_season_option_"_qs + QString::number(index);
        // Looks the entry up anew on each call, because it may not exist until the menu has
        // opened. The qualified call takes QmlFixture's own lookup, as the menu lies outside the
        // page.
        const auto option = [&] { return testing::QmlFixture::visualItem(name); };
        ASSERT_TRUE(testing::spinUntil([&] { return option() != nullptr && option()->isVisible(); }));
        // The click uses the entry's position, so a frame passes first for the menu to be laid
        // out.
        waitForFrame();
        click(option());
        settle(*m_series);
        ASSERT_TRUE(waitForFrame());
    }

    // Turns the wheel over the middle of the view, 120 per notch, down for positive notches.
    void wheel(QQuickItem *list, int notches) {
        const QPointF middle = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        // A negative vertical angle scrolls down: 2 notches give -240, and -20 notches give 2400
        // upwards. The pixel delta is left empty, so the view goes by the angle.
        QWheelEvent wheel(middle, view().mapToGlobal(middle.toPoint()), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Turns far apart in time, so the view takes each as a new flick rather than a faster one, and on
        // QTest's clock, which the clicks use: the view measures a turn's speed from the last click or turn.
        QTest::lastMouseTimestamp += 10000;
        wheel.setTimestamp(QTest::lastMouseTimestamp);
        QGuiApplication::sendEvent(&view(), &wheel);
        // A turn sets off an animated movement, and the offset is of use for comparison only when
        // the list has come to rest.
        ASSERT_TRUE(testing::spinUntil([&] { return !list->property("moving").toBool(); }));
        ASSERT_TRUE(waitForFrame());
    }

    // The built episode row under the view's top edge, and how far its top lies above that edge.
    std::pair<QString, double> rowAtTop(QQuickItem *list, const QString &prefix) {
        QStringList ids;
        builtRows(list, prefix, ids);
        for (const QString &id : ids) {
            QQuickItem *row = visualItem(id);
            const double top = row->mapToItem(list, QPointF(0, 0)).y();
            // The row sought covers the top edge. With a height of 98, a top at -30 gives 30; a
            // top at -98 puts the row's bottom on the edge, so it no longer counts.
            if (top <= 0 && top + row->height() > 0) return {id, -top};
        }
        // An empty id and 0 are returned when no episode row covers the edge, for instance while
        // the header does. Callers have to check the id before using the distance.
        return {};
    }

    static double offsetOf(const QQuickItem *list) {
        // A ListView may move its originY when the header or the estimated row sizes change, so
        // contentY alone does not tell how far the user has scrolled.
        return list->property("contentY").toDouble() - list->property("originY").toDouble();
    }
    static double endOffsetOf(const QQuickItem *list) {
        // The largest offset the list can rest at. It is negative when the content is shorter than
        // the view.
        return list->property("contentHeight").toDouble() - list->height();
    }

    // The controller and home state stand before the view models that refer to them, so they are
    // also destroyed after them.
    testing::ControllerRig rig;
    HomeScreenState homeState;
    std::unique_ptr<SeriesDetailsViewModel> m_series;
    std::unique_ptr<MovieDetailsViewModel> m_movie;
};

TEST_F(DetailsPagesQmlTest, ChoosingASeasonReportsItsIndex) {
    ASSERT_TRUE(
        loadSeries({{1, numberedEpisodes(u"a"_qs, 1, 2)}, {2, numberedEpisodes(u"b"_qs, 2, 3)}}, QSize(900, 900)));
    QQuickItem *dropdown = visualItem("series_season_dropdown");
    ASSERT_TRUE(dropdown);
    EXPECT_TRUE(visualItem("series_season_dropdown_container"));
    // The number in parentheses is the season's episode count, which makes each label differ by
    // more than the season number.
    EXPECT_EQ(dropdown->property("displayText").toString(), "Season 1 (2)");
    EXPECT_EQ(visualItem("series_active_season_episode_count")->property("value").toString(), "2 Episodes");
    click(dropdown);
    // The menu lies in the window's overlay.
    const auto option = [&] { return testing::QmlFixture::visualItem("series_season_option_1"); };
    ASSERT_TRUE(testing::spinUntil([&] { return option() != nullptr && option()->isVisible(); }));
    waitForFrame();
    click(option());
    // Read before settle(): the click must reach the controller at once, while the view model's
    // body and the labels follow with the recompute.
    EXPECT_EQ(rig.controller().selectedSeasonIndex(), 1);
    settle(*m_series);
    EXPECT_EQ(m_series->body().seasonIndex, 1);
    EXPECT_EQ(dropdown->property("displayText").toString(), "Season 2 (3)");
    EXPECT_EQ(visualItem("series_active_season_episode_count")->property("value").toString(), "3 Episodes");

    // The page follows the controller again after the user's choice.
    rig.controller().selectSeasonIndex(0);
    settle(*m_series);
    EXPECT_EQ(dropdown->property("displayText").toString(), "Season 1 (2)");
}

TEST_F(DetailsPagesQmlTest, ALongSeasonBuildsOnlyTheRowsInView) {
    ASSERT_TRUE(loadSeries({{1, numberedEpisodes(u"e"_qs, 1, 300)}}, QSize(900, 700)));
    QQuickItem *list = visualItem("series_details_scroll_view");
    ASSERT_TRUE(list);
    // This is the size of the model, not the number of items built, which is counted by rowsNow().
    EXPECT_EQ(list->property("count").toInt(), 300);

    const auto rowsNow = [&] {
        QStringList ids;
        builtRows(list, u"e"_qs, ids);
        return ids;
    };
    // The hero and season bar fill most of the view at the top.
    const QStringList atTop = rowsNow();
    EXPECT_LT(atTop.size(), 10);

    // Jumps to the last possible offset: the content's height less the view's, counted from
    // originY.
    list->setProperty("contentY", list->property("originY").toDouble() + list->property("contentHeight").toDouble() -
                                      list->height());
    QCoreApplication::processEvents();
    waitForFrame();
    const QStringList atEnd = rowsNow();
    EXPECT_TRUE(atEnd.contains(u"e300"_qs));
    // Integer division gives 7 rows of 98 in 700, and 2 more allow for rows cut by the upper and
    // lower edge, so at most 9 of the 300 may exist.
    EXPECT_LE(atEnd.size(), 700 / 98 + 2);

    QQuickItem *last = visualItem("e300");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->height(), 98);
    // Rows keep 28 px free on both sides, so they are 844 wide and start at 28.
    EXPECT_EQ(last->width(), 900 - 56);
    EXPECT_EQ(last->mapToItem(list, QPointF(0, 0)).x(), 28);
}

TEST_F(DetailsPagesQmlTest, ARowOrItsButtonPlaysTheEpisode) {
    // The window is high enough for both rows to be clicked without scrolling.
    ASSERT_TRUE(loadSeries({{1, numberedEpisodes(u"e"_qs, 1, 2)}}, QSize(900, 1000)));
    click(visualItem("episode_row_area_e2"));
    settle(*m_series);
    ASSERT_TRUE(rig.controller().currentSnapshot().activeChannel());
    // The channel made for an episode has the id "series_ep_" followed by the episode's own id.
    EXPECT_EQ(rig.controller().currentSnapshot().activeChannel()->id(), "series_ep_e2");
    EXPECT_EQ(visualItem("episode_play_button_e2")->property("text").toString(), "Playing");
    EXPECT_TRUE(visualItem("episode_thumb_playing_e2")->isVisible());
    EXPECT_TRUE(visualItem("episode_thumb_fallback_e2")->isVisible());

    // Pressed while e2 is active, so this also checks that the button of another row switches the
    // episode.
    click(visualItem("episode_play_button_e1"));
    settle(*m_series);
    EXPECT_EQ(rig.controller().currentSnapshot().activeChannel()->id(), "series_ep_e1");
}

TEST_F(DetailsPagesQmlTest, TheMoviePageScrollsAndGoesBack) {
    PlayerControllerPeer &controller = rig.build();
    controller.m_selectedMovie = testing::vodMovie(u"m1"_qs);
    m_movie = std::make_unique<MovieDetailsViewModel>(controller, homeState, services().l10n(),
                                                      DetailsPageServices{{}, artworkCache});
    // A height of 400 is chosen to be less than the hero needs, so the page has something to
    // scroll.
    ASSERT_TRUE(load(kMoviePage, QSize(800, 400), {{"viewModel", QVariant::fromValue(m_movie.get())}}));
    QQuickItem *scroll = visualItem("movie_details_scroll_view");
    ASSERT_TRUE(scroll);
    // The hero with its 28 px tail is taller than the view.
    EXPECT_GT(scroll->property("contentHeight").toDouble(), scroll->height());
    EXPECT_EQ(visualItem("details_top_bar_title")->property("value").toString(), "Movie m1");
    click(visualItem("details_back_button"));
    // Going back means that the controller no longer has a selected movie. The click does this
    // directly, so no settling is needed before the check.
    EXPECT_FALSE(controller.selectedMovie());
}

// The header grows when details, cast and the season bar arrive after the page shows; the page stays at its
// top until the user scrolls, and then keeps the user's offset.
TEST_F(DetailsPagesQmlTest, ASeriesPageOpensAtItsTopAlsoWhenItsDetailsArriveLate) {
    PlayerControllerPeer &controller = rig.build();
    const SeriesItemPtr series = testing::showSeries(u"s1"_qs, {}, true);
    controller.m_selectedSeries = series;
    // The page is loaded with a series but without details, so its header starts short and there
    // are no episodes yet.
    controller.m_isLoadingSeriesDetails = true;
    m_series = std::make_unique<SeriesDetailsViewModel>(controller, homeState, services().l10n(),
                                                        DetailsPageServices{{}, artworkCache});
    ASSERT_TRUE(load(kSeriesPage, QSize(900, 600), {{"viewModel", QVariant::fromValue(m_series.get())}}));
    ASSERT_TRUE(waitForFrame());
    QQuickItem *list = visualItem("series_details_scroll_view");
    ASSERT_TRUE(list);
    const auto offset = [&] { return list->property("contentY").toDouble() - list->property("originY").toDouble(); };
    EXPECT_EQ(offset(), 0);

    const auto arrive = [&] {
        SeriesDetails::Fields fields;
        fields.series = series;
        // The text is long enough to wrap differently at the widths used below, which is how the
        // resizes change the header's height.
        fields.plot = u"A family drama across three generations. "_qs.repeated(12);
        fields.castMembers = CastMemberList{CastMember({u"Ann"_qs, u"Lead"_qs, std::nullopt}),
                                            CastMember({u"Bo"_qs, u"Friend"_qs, std::nullopt}),
                                            CastMember({u"Cy"_qs, std::nullopt, std::nullopt})};
        // The helper serves here just to build the season list, which is then moved into details
        // that also have a plot and a cast.
        fields.seasons = testing::detailsWithSeasons(
                             series, {{1, numberedEpisodes(u"e"_qs, 1, 12)}, {2, numberedEpisodes(u"f"_qs, 2, 3)}})
                             .seasons();
        controller.m_isLoadingSeriesDetails = false;
        controller.m_selectedSeriesDetails = SeriesDetails(std::move(fields));
        // The fields were written directly, so the signal has to be sent by hand for the view
        // model to notice them.
        emit controller.changed();
        settle(*m_series);
        return waitForFrame();
    };
    ASSERT_TRUE(arrive());
    // Confirms that rows came in along with the taller header. Without this the check of the
    // offset would pass on a page where nothing had changed.
    ASSERT_GT(list->property("count").toInt(), 0);
    EXPECT_EQ(offset(), 0);

    this->wheel(list, 2);
    ASSERT_GT(offset(), 0);
    // A narrower window wraps the synopsis onto more lines: the header grows under the user's offset.
    const auto headerHeight = [&] { return list->property("headerItem").value<QQuickItem *>()->height(); };
    // Read before the resize, so the wait below ends when the header has really been laid out
    // again, and not on the first pass.
    const double headerBefore = headerHeight();
    view().resize(QSize(520, 600));
    ASSERT_TRUE(testing::spinUntil([&] { return headerHeight() != headerBefore; }));
    ASSERT_TRUE(waitForFrame());
    EXPECT_GT(offset(), 0) << "the user's scroll is kept when the header changes";

    // Scrolled back to the top, the user stays there while the header grows again.
    this->wheel(list, -20);
    // 20 notches up are far more than the 2 turned down, so the list stops at its limit. The
    // tolerance of 1 px allows for a fraction left by the movement.
    ASSERT_LT(std::abs(offset()), 1);
    const double headerAtTop = headerHeight();
    view().resize(QSize(420, 600));
    ASSERT_TRUE(testing::spinUntil([&] { return headerHeight() > headerAtTop; }));
    ASSERT_TRUE(waitForFrame());
    EXPECT_LT(std::abs(offset()), 1) << "the page stays at its top";
}

// Another season replaces the rows under the user's offset: the page stays where the user left it, or at the
// page's new end when the season is too short to reach that far.
TEST_F(DetailsPagesQmlTest, ChoosingASeasonKeepsTheUsersPlace) {
    ASSERT_TRUE(loadSeries({{1, numberedEpisodes(u"a"_qs, 1, 12)},
                            {2, numberedEpisodes(u"b"_qs, 2, 12)},
                            {3, numberedEpisodes(u"c"_qs, 3, 3)}},
                           QSize(900, 700)));
    ASSERT_TRUE(waitForFrame());
    QQuickItem *list = visualItem("series_details_scroll_view");
    ASSERT_TRUE(list);

    // One notch is enough to leave the top while the drop-down stays within reach of the next
    // click.
    wheel(list, 1);
    const double scrolled = offsetOf(list);
    ASSERT_GT(scrolled, 0);
    chooseSeason(1);
    ASSERT_EQ(rig.controller().selectedSeasonIndex(), 1);
    ASSERT_TRUE(visualItem("b1"));
    // Both seasons have 12 episodes, so the old offset can still be reached and must be kept
    // exactly.
    EXPECT_EQ(offsetOf(list), scrolled) << "a season chosen from the drop-down";

    // Far down the season, then a season of three episodes.
    wheel(list, 6);
    ASSERT_GT(offsetOf(list), scrolled);
    // This time the season is chosen in the controller, so the drop-down, now scrolled far up, is
    // not needed.
    rig.controller().selectSeasonIndex(2);
    settle(*m_series);
    ASSERT_TRUE(waitForFrame());
    ASSERT_EQ(list->property("count").toInt(), 3);
    // Makes sure the short page is still longer than the view. Otherwise its end offset would be 0
    // or less and the comparison would say nothing about the end.
    ASSERT_GT(endOffsetOf(list), 0);
    EXPECT_NEAR(offsetOf(list), endOffsetOf(list), 0.5) << "a shorter season ends the page";
    QQuickItem *last = visualItem("c3");
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisible());
}

// The closed drop-down shows its chevron at the end of the box, clear of the season's label, in either
// direction.
TEST_F(DetailsPagesQmlTest, TheClosedSeasonDropDownKeepsItsChevronOffTheLabel) {
    ASSERT_TRUE(
        loadSeries({{1, numberedEpisodes(u"a"_qs, 1, 5)}, {2, numberedEpisodes(u"b"_qs, 2, 12)}}, QSize(900, 900)));
    // English comes twice, so the return from the mirrored layout is checked as well as the way
    // into it.
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic, QLocale::English}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        const bool rtl = language == QLocale::Arabic;
        services().l10n().setLocale(QLocale(language));
        settle(*m_series);
        ASSERT_TRUE(waitForFrame());
        QQuickItem *dropdown = visualItem("series_season_dropdown");
        QQuickItem *chevron = visualItem("series_season_dropdown_chevron");
        QQuickItem *icon = visualItem("series_season_dropdown_icon");
        QQuickItem *label = visualItem("series_season_dropdown_label");
        ASSERT_TRUE(dropdown && chevron && icon && label);
        // All rectangles are mapped to the scene, since the items have different parents and their
        // local coordinates cannot be compared.
        const QRectF box = dropdown->mapRectToScene(QRectF(0, 0, dropdown->width(), dropdown->height()));
        const auto sceneRect = [](QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        const QRectF chevronRect = sceneRect(chevron);
        const QRectF iconRect = sceneRect(icon);
        const QRectF labelRect = sceneRect(label);
        // A QRectF without width intersects nothing, so an empty label would let the overlap check
        // below pass for no reason.
        ASSERT_GT(labelRect.width(), 0);
        EXPECT_FALSE(chevronRect.intersects(labelRect)) << "the chevron is drawn over the label";
        EXPECT_FALSE(chevronRect.intersects(iconRect));
        EXPECT_TRUE(box.contains(chevronRect) && box.contains(labelRect) && box.contains(iconRect));
        // In reading order: icon, label, chevron.
        EXPECT_EQ(iconRect.center().x() > labelRect.center().x(), rtl);
        // Compares the result with rtl, so one line covers both directions: the chevron lies right
        // of the label in English and left of it in Arabic.
        EXPECT_EQ(chevronRect.center().x() < labelRect.center().x(), rtl);
    }
}

// A change between languages of either direction keeps the episode the user was reading where it was.
TEST_F(DetailsPagesQmlTest, ALanguageChangeKeepsTheUsersPlaceOnTheSeriesPage) {
    ASSERT_TRUE(loadSeries({{1, numberedEpisodes(u"e"_qs, 1, 30)}}, QSize(900, 700)));
    ASSERT_TRUE(waitForFrame());
    QQuickItem *list = visualItem("series_details_scroll_view");
    ASSERT_TRUE(list);
    // Turned far enough to pass the hero and the first episode. The place is then kept as a row
    // and the distance into it, because translated texts can change the header's height and with
    // it the plain offset.
    wheel(list, 12);
    const auto [rowBefore, intoRowBefore] = rowAtTop(list, u"e"_qs);
    ASSERT_FALSE(rowBefore.isEmpty()) << "scrolled among the episodes";
    ASSERT_NE(rowBefore, u"e1"_qs);

    // The order covers a change into right-to-left and out of it, and also one between two
    // left-to-right languages, from French to English.
    for (const QLocale::Language language :
         {QLocale::Arabic, QLocale::French, QLocale::English, QLocale::Arabic, QLocale::English}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        settle(*m_series);
        ASSERT_TRUE(waitForFrame());
        const auto [row, intoRow] = rowAtTop(list, u"e"_qs);
        ASSERT_EQ(row, rowBefore);
        // The row has to be the same one, but its position may differ by a pixel from rounding in
        // the new layout.
        EXPECT_NEAR(intoRow, intoRowBefore, 1);

        // What the page holds still mirrors with the language.
        const bool rtl = language == QLocale::Arabic;
        // Judges by the item's middle against the middle of the list, so an item's own width does
        // not matter.
        const auto onTheRight = [&](QQuickItem *item) {
            return item->mapToScene(QPointF(item->width() / 2, 0)).x() > list->width() / 2;
        };
        EXPECT_EQ(onTheRight(visualItem("details_hero_poster")), rtl);
        // The row found at the top edge is used, as it is known to be built at this moment.
        EXPECT_EQ(onTheRight(visualItem(u"episode_thumb_container_"_qs + row)), rtl);
        QQuickItem *bar = visualItem("series_details_scroll_bar");
        ASSERT_TRUE(bar && bar->isVisible());
        EXPECT_EQ(onTheRight(bar), !rtl) << "the scroll bar lies at the end side";
    }
}

// A Latin title too long for its line is cut at its own end in Arabic too, where the page mirrors.
TEST_F(DetailsPagesQmlTest, LatinTitlesAreCutAtTheirEndInEitherDirection) {
    SeriesItem::Fields fields;
    fields.id = u"s1"_qs;
    fields.seriesId = u"s1"_qs;
    // Repeated to 168 characters, and the episode title to 198, so that neither fits its line in a
    // window 900 wide.
    fields.name = u"The Midnight Kingdom "_qs.repeated(8);
    fields.category = u"Drama"_qs;
    // Has to be the address SetUp() stored for s1, so that the poster comes from the cache.
    fields.posterUrl = u"https://img.example/s1.jpg"_qs;
    fields.isXtream = true;
    SeriesEpisodeList episodes{
        testing::seriesEpisode(u"e1"_qs, 1, 1, u"Kingdom of the North and the Sea "_qs.repeated(6))};
    ASSERT_TRUE(loadSeries({{1, episodes}}, QSize(900, 900), std::make_shared<const SeriesItem>(std::move(fields))));
    for (const QLocale::Language language : {QLocale::Arabic, QLocale::English}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        settle(*m_series);
        ASSERT_TRUE(waitForFrame());
        for (const char *name : {"details_top_bar_title", "episode_title_e1"}) {
            SCOPED_TRACE(name);
            QQuickItem *title = visualItem(name);
            ASSERT_TRUE(title);
            // Without a cut there is no ellipsis to locate, so a title that fits would make the
            // next check meaningless.
            ASSERT_TRUE(title->property("truncated").toBool());
            // The expected side is the right one in both languages: Latin text runs from left to
            // right, so its end stays there even when the page is mirrored.
            EXPECT_EQ(testing::ellipsisSide(title), testing::EllipsisSide::Right);
        }
    }
}

// The closed drop-down names the selected season after every language change, while its labels change with
// the language.
TEST_F(DetailsPagesQmlTest, TheSeasonDropDownShowsTheSelectedSeasonAfterALanguageChange) {
    ASSERT_TRUE(loadSeries({{1, numberedEpisodes(u"a"_qs, 1, 2)},
                            {2, numberedEpisodes(u"b"_qs, 2, 3)},
                            {3, numberedEpisodes(u"c"_qs, 3, 4)}},
                           QSize(900, 900)));
    ASSERT_TRUE(waitForFrame());
    // The third season is chosen, and not the first, so an index that fell back to 0 with the new
    // labels would be noticed.
    chooseSeason(2);
    QQuickItem *dropdown = visualItem("series_season_dropdown");
    ASSERT_EQ(dropdown->property("displayText").toString(), "Season 3 (4)");

    for (const QLocale::Language language : {QLocale::Arabic, QLocale::French, QLocale::English}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        const QString before = m_series->body().seasonLabels.join(u'|');
        services().l10n().setLocale(QLocale(language));
        settle(*m_series);
        ASSERT_TRUE(waitForFrame());
        // Proves that the list of labels was really replaced. If it were the same, an unchanged
        // index and text would show nothing.
        ASSERT_NE(m_series->body().seasonLabels.join(u'|'), before) << "the labels are the language's own";
        ASSERT_EQ(m_series->body().seasonIndex, 2);
        EXPECT_EQ(dropdown->property("currentIndex").toInt(), 2);
        EXPECT_EQ(dropdown->property("displayText").toString(), m_series->body().seasonLabels.at(2));
        // Season 3 is the one with four episodes, and c4 is its last, so the rows still belong to
        // the selected season.
        EXPECT_TRUE(visualItem("c4"));
    }
}

// The pane hides the page while another section shows, and shows it again: the page is where the user left
// it, also back at its top after a scroll, since its header keeps its height while hidden.
TEST_F(DetailsPagesQmlTest, ASeriesPageShownAgainIsWhereTheUserLeftIt) {
    PlayerControllerPeer &controller = rig.build();
    const SeriesItemPtr series = testing::showSeries(u"s1"_qs, {}, true);
    // Director, country, cast and a season overview fill the header with optional parts, whose
    // height could be lost if they were laid out again while hidden.
    SeriesDetails::Fields fields;
    fields.series = series;
    fields.director = u"Dee Rector"_qs;
    fields.country = u"Iceland"_qs;
    fields.castMembers = CastMemberList{CastMember({u"Ann"_qs, u"Lead"_qs, std::nullopt}),
                                        CastMember({u"Bo"_qs, std::nullopt, std::nullopt})};
    // The season is built by hand here because it needs an overview text as well as its episodes.
    SeriesSeason::Fields season;
    season.seasonNumber = 1;
    season.name = u"Season 1"_qs;
    season.overview = u"Winter comes early to the fjord."_qs;
    season.episodes = std::make_shared<const SeriesEpisodeList>(numberedEpisodes(u"e"_qs, 1, 12));
    fields.seasons.emplace_back(std::move(season));
    controller.m_selectedSeries = series;
    controller.m_selectedSeriesDetails = SeriesDetails(std::move(fields));
    m_series = std::make_unique<SeriesDetailsViewModel>(controller, homeState, services().l10n(),
                                                        DetailsPageServices{{}, artworkCache});
    ASSERT_TRUE(load(kSeriesPage, QSize(900, 700), {{"viewModel", QVariant::fromValue(m_series.get())}}));
    ASSERT_TRUE(waitForFrame());
    QQuickItem *list = visualItem("series_details_scroll_view");
    ASSERT_TRUE(list);
    ASSERT_TRUE(visualItem("details_cast_section")->isVisible());
    ASSERT_TRUE(visualItem("series_season_overview")->isVisible());
    const auto headerHeight = [&] { return list->property("headerItem").value<QQuickItem *>()->height(); };

    struct Case {
        const char *place;
        int notchesDown;
        int notchesUp;
    };
    // The cases run on the same page, so the second starts from the top where the first ended.
    // Turning 2 down and 4 up reaches the top, and 6 down without a way back ends among the rows.
    const Case cases[] = {{"back at the top after a scroll", 2, 4}, {"among the episodes", 6, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place);
        wheel(list, c.notchesDown);
        // wheel() takes positive notches as down, so the way up is passed as a negative number.
        if (c.notchesUp > 0) wheel(list, -c.notchesUp);
        const double place = offsetOf(list);
        const double header = headerHeight();
        // Checks the arrangement itself: the list must be at its top in the case that scrolls
        // back, and away from it in the other.
        EXPECT_EQ(std::abs(place) < 1, c.notchesUp > 0);

        // Hiding the root hides its children too, so the header's sections all become invisible
        // though their own settings have not changed.
        view().rootObject()->setVisible(false);
        ASSERT_TRUE(waitForFrame());
        EXPECT_EQ(headerHeight(), header) << "hidden, the header keeps its height";
        view().rootObject()->setVisible(true);
        ASSERT_TRUE(waitForFrame());
        // Waits for a second frame, so that a height or position corrected one frame late would
        // also be caught by the checks.
        ASSERT_TRUE(waitForFrame());
        EXPECT_EQ(headerHeight(), header);
        // Compared exactly, since hiding and showing the page must not move the list at all.
        EXPECT_EQ(offsetOf(list), place);
        EXPECT_TRUE(visualItem("details_display_title")->isVisible());
    }
}

} // namespace
} // namespace nimbral
