/*
 * Checks the details hero from its plain functions up to its view model: a DetailsHeroInputs value
 * goes in, and layout numbers, texts, visibility flags and image sources come out to be compared.
 * The tests start from the same sparse movie and add the progress, artwork, trailer or callbacks
 * they look at, so a change in the result can be traced to one input. The last test hands such
 * inputs to the view model and presses its buttons, running the trailer coroutine to its end
 * before it looks at the counters.
 */
#include "core/async/run_detached.h"
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/details/details_backdrop.h"
#include "presentation/widgets/details/details_hero_view_model.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using Text = std::optional<QString>;

// Position and duration are in seconds: 754 is shown as 12:34 and 7200 as 2:00:00. A duration of 0
// stands for an unknown length, which gives the banner another wording and a fixed bar.
ContinueWatchingEntry savedEntry(int64_t position, int64_t duration) {
    ContinueWatchingEntry::Fields fields;
    fields.contentKey = u"movie:m1"_qs;
    fields.itemId = u"m1"_qs;
    fields.title = u"Dune"_qs;
    fields.positionSeconds = position;
    fields.durationSeconds = duration;
    return ContinueWatchingEntry(fields);
}

// Leaves callbacks, progress, artwork and trailer unset, so the buttons that depend on them start
// hidden. The source name differs from the title by a prefix and a year, which lets the original
// title be compared with both forms.
DetailsHeroInputs movieInputs() {
    DetailsHeroInputs inputs;
    inputs.sourceName = u"EN - Dune (2021)"_qs;
    inputs.title = u"Dune"_qs;
    inputs.monogram = u"DU"_qs;
    inputs.categoryName = u"Sci-Fi"_qs;
    inputs.ratingSourceLabel = u"Provider"_qs;
    inputs.primaryActionLabel = u"Play Movie"_qs;
    inputs.startOverLabel = u"Start Over"_qs;
    return inputs;
}

class DetailsHeroTest : public ::testing::Test {
protected:
    // Has to stay above en, which is a reference obtained from this bridge: members are
    // initialised in the order of their declaration.
    L10nBridge english{QLocale(QLocale::English)};
    const AppLocalizations &en = english.localizations();
};

TEST_F(DetailsHeroTest, LayoutSwitchesPosterWidthsAndSpacingAtTheWidthSteps) {
    struct Case {
        double width;
        double poster;
        bool wide;
    };
    // Pairs of widths lie on both sides of the steps at 560, 760 and 960, and the step value
    // itself belongs to the larger layout. The poster grows at all three steps, but wide turns on
    // at 760 alone.
    const Case cases[] = {{559, 124, false}, {560, 156, false}, {759, 156, false},
                          {760, 184, true},  {959, 184, true},  {960, 216, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const DetailsHeroLayout layout = detailsHeroLayout(c.width);
        EXPECT_EQ(layout.posterWidth, c.poster);
        // Exact comparison works here because the heights are whole numbers: 124 gives 186, 156
        // gives 234, 184 gives 276 and 216 gives 324.
        EXPECT_EQ(layout.posterHeight, c.poster * 1.5);
        EXPECT_EQ(layout.wide, c.wide);
        // From here on the sizes depend on wide and not on the poster step, so 560 still has the
        // narrow spacing and 960 adds nothing to that of 760.
        EXPECT_EQ(layout.gap, c.wide ? 30 : 20);
        EXPECT_EQ(layout.titleSize, c.wide ? 28 : 22);
        EXPECT_EQ(layout.paddingLeft, c.wide ? 32 : 20);
        EXPECT_EQ(layout.paddingTop, c.wide ? 34 : 22);
        EXPECT_EQ(layout.paddingRight, c.wide ? 32 : 20);
        EXPECT_EQ(layout.paddingBottom, c.wide ? 30 : 22);
    }
}

// The line is left out when the trimmed original equals the title or the source name in any letter
// case, or when its cleaned form equals the title. Cleaning serves that comparison and not the
// display: "[4K] Dune Messiah" keeps its tag when shown.
TEST_F(DetailsHeroTest, OriginalTitleLineOnlyWhenItSaysSomethingNew) {
    struct Case {
        const char16_t *original;
        const char16_t *expected;
    };
    // U+2068 and U+2069 open and close a first-strong isolate, so the title takes its direction
    // from its own letters and does not reorder the label before it.
    const Case cases[] = {
        {u"  Dune: Part One ", u"Original Title: \u2068Dune: Part One\u2069"},
        {u"DUNE", u""},                  // the display title in other letter case
        {u"en - dune (2021)", u""},      // the unprocessed name, ignoring case
        {u"   ", u""},                   // nothing left after cleaning
        {u"[4K] EN - Dune (2021)", u""}, // cleans to the display title
        {u"[4K] Dune Messiah", u"Original Title: \u2068[4K] Dune Messiah\u2069"}, // shown as given, trimmed
    };
    for (const Case &c : cases) {
        DetailsHeroInputs inputs = movieInputs();
        inputs.originalTitle = QString::fromUtf16(c.original);
        SCOPED_TRACE(inputs.originalTitle->toStdString());
        EXPECT_EQ(originalTitleLine(inputs, en), QString::fromUtf16(c.expected));
    }
    // An original title that was never set gives the same empty line as a blank one.
    EXPECT_EQ(originalTitleLine(movieInputs(), en), "");
}

TEST_F(DetailsHeroTest, FactsShowInTheirOwnFormsAndTheCategoryPillStays) {
    DetailsHeroInputs inputs = movieInputs();
    inputs.categoryName = QString();
    inputs.ratingText = u"8.1"_qs;
    inputs.yearText = u" 2021 "_qs;
    inputs.durationText = u"2h 35m"_qs;
    // Duration text and label are compared as text. Equal strings are merged here, while "155 min"
    // further down is the same length written differently and is therefore added in parentheses.
    inputs.durationLabel = u"2h 35m"_qs;
    inputs.ageRating = u"  "_qs;
    inputs.seasonSummary = u"2 Seasons • 18 Episodes"_qs;
    DetailsHeroState state = detailsHeroState(inputs, en);
    EXPECT_EQ(state.ratingText, "8.1 / 10");
    EXPECT_EQ(state.ratingSource, "Provider");
    EXPECT_EQ(state.yearText, "2021");
    EXPECT_EQ(state.durationText, "2h 35m"); // an equal label shows once
    EXPECT_EQ(state.seasonSummary, "2 Seasons • 18 Episodes");
    EXPECT_EQ(state.ageRating, ""); // blank: no pill
    EXPECT_EQ(state.categoryName, "");

    inputs.durationLabel = u"155 min"_qs;
    // The source label is still in the inputs, but it has no meaning without a rating, so both
    // have to disappear together.
    inputs.ratingText.reset();
    state = detailsHeroState(inputs, en);
    EXPECT_EQ(state.durationText, "2h 35m (155 min)");
    EXPECT_EQ(state.ratingText, "");
    EXPECT_EQ(state.ratingSource, "");
}

TEST_F(DetailsHeroTest, BannerAndButtonsFollowProgressActionsAndTrailer) {
    int started = 0;
    DetailsHeroInputs inputs = movieInputs();
    DetailsHeroState state = detailsHeroState(inputs, en);
    EXPECT_FALSE(state.bannerShown);
    EXPECT_FALSE(state.primaryShown);
    EXPECT_FALSE(state.startOverShown);
    EXPECT_FALSE(state.trailerShown);
    EXPECT_EQ(state.favoriteLabel, "Add to Favorites");

    // The action alone is not enough: Start Over needs a callback and saved progress. The next
    // step swaps the two, with progress but no callback, and the button stays hidden again.
    inputs.onStartOver = [&] { ++started; };
    state = detailsHeroState(inputs, en);
    EXPECT_FALSE(state.startOverShown) << "no progress, no start over";
    EXPECT_FALSE(state.bannerShown);

    // 754 seconds are 12 minutes and 34 seconds. With no duration there is no fraction to compute,
    // so the bar shows a fixed 0.35 and the text names just the position.
    inputs.progress = savedEntry(754, 0);
    inputs.onStartOver = nullptr;
    state = detailsHeroState(inputs, en);
    EXPECT_TRUE(state.bannerShown);
    EXPECT_EQ(state.bannerText, "Saved progress: At 12:34");
    EXPECT_DOUBLE_EQ(state.bannerProgress, 0.35);
    EXPECT_FALSE(state.startOverShown) << "progress without a start-over action";
    EXPECT_FALSE(state.removeShown);

    // 1800 of 7200 seconds is a quarter, hence 0.25, and the remaining 5400 seconds are the 90
    // minutes in the text.
    inputs.progress = savedEntry(1800, 7200);
    inputs.onStartOver = [&] { ++started; };
    inputs.onRemoveProgress = [] {};
    inputs.onPrimaryAction = [] {};
    inputs.isFavorite = true;
    state = detailsHeroState(inputs, en);
    EXPECT_EQ(state.bannerText, "Saved progress: 30:00 / 2:00:00 (90m left)");
    EXPECT_DOUBLE_EQ(state.bannerProgress, 0.25);
    EXPECT_TRUE(state.startOverShown);
    EXPECT_TRUE(state.removeShown);
    EXPECT_EQ(state.removeLabel, "Remove");
    EXPECT_TRUE(state.primaryShown);
    EXPECT_EQ(state.primaryLabel, "Play Movie");
    EXPECT_EQ(state.favoriteLabel, "In Favorites");
    // In a right-to-left sentence the clock times are isolated, so they keep their own order.
    L10nBridge arabic{QLocale(QLocale::Arabic)};
    const QString arabicBanner = detailsHeroState(inputs, arabic.localizations()).bannerText;
    // U+2066 opens a left-to-right isolate and U+2069 closes it. One pair encloses both times with
    // the slash, so position and duration cannot change places.
    EXPECT_TRUE(arabicBanner.contains(QChar(0x2066) + u"30:00"_qs)) << arabicBanner.toStdString();
    EXPECT_TRUE(arabicBanner.contains(QChar(0x2069)));
    EXPECT_EQ(arabicBanner, u"التقدم المحفوظ: \u206630:00 / 2:00:00\u2069 (متبقي 90 د)"_qs)
        << "the words around the clocks follow the interface language";
    // With an unknown duration there is a single time and no pair to keep in order, and the
    // expected text has no isolate marks.
    inputs.progress = savedEntry(754, 0);
    EXPECT_EQ(detailsHeroState(inputs, arabic.localizations()).bannerText, u"التقدم المحفوظ: عند 12:34"_qs);

    // Values that stand for "no trailer" must not bring up the button, whether they are words in
    // either letter case, blanks or a zero.
    for (const char16_t *placeholder : {u"none", u"n/a", u"N/A", u"  ", u"0"}) {
        inputs.trailerUrl = QString::fromUtf16(placeholder);
        EXPECT_FALSE(detailsHeroState(inputs, en).trailerShown) << inputs.trailerUrl->toStdString();
    }
    // A bare video id is enough; the value need not be a full address.
    inputs.trailerUrl = u"dQw4w9WgXcQ"_qs;
    EXPECT_TRUE(detailsHeroState(inputs, en).trailerShown);
}

TEST_F(DetailsHeroTest, RemoteAddressesAreCaseSensitiveAndNeverOnThePlaceholderDomain) {
    struct Case {
        Text url;
        bool valid;
    };
    // The scheme has to be in lower case, yet the reserved domain is recognised in capitals and
    // below a subdomain too. Outer blanks are dropped before the check, which is why the first
    // entry passes.
    const Case cases[] = {
        {u" https://img.example/b.jpg "_qs, true},
        {u"http://img.example/b.jpg"_qs, true},
        {u"HTTP://img.example/b.jpg"_qs, false},
        {u"Https://img.example/b.jpg"_qs, false},
        {u"ftp://img.example/b.jpg"_qs, false},
        {u"https://nimbral-benchmark.local/b.jpg"_qs, false},
        {u"https://cdn.NIMBRAL-BENCHMARK.local/b.jpg"_qs, false},
        {u"   "_qs, false},
        {std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.value_or(u"<none>"_qs).toStdString());
        EXPECT_EQ(DetailsBackdrop::isValidRemoteUrl(c.url), c.valid);
    }
}

TEST_F(DetailsHeroTest, BackdropSkipsThePostersArtworkAndUnloadableEntries) {
    // Both addresses end in the same file and differ in the size part of the path, w500 against
    // original. The resolver has to see them as one artwork, or the poster would be repeated as
    // its own backdrop.
    const Text poster = u"https://image.tmdb.org/t/p/w500/poster.jpg"_qs;
    const Text samePoster = u"https://image.tmdb.org/t/p/original/poster.jpg"_qs;
    using DetailsBackdrop::resolveBestBackdropUrl;

    EXPECT_EQ(resolveBestBackdropUrl(u" https://img.example/wide.jpg "_qs, {}, poster), "https://img.example/wide.jpg");
    // The candidates are tried in order: the first two are the poster in other sizes, then come a
    // capital scheme, the reserved domain and a blank. The sixth wins and is returned trimmed, and
    // the one after it is not reached.
    EXPECT_EQ(
        resolveBestBackdropUrl(samePoster,
                               {u"https://image.tmdb.org/t/p/w1280/poster.jpg"_qs, u"HTTP://img.example/caps.jpg"_qs,
                                u"https://nimbral-benchmark.local/x.jpg"_qs, u"  "_qs,
                                u" https://img.example/next.jpg "_qs, u"https://img.example/later.jpg"_qs},
                               poster),
        "https://img.example/next.jpg");
    EXPECT_EQ(resolveBestBackdropUrl(samePoster, {u"https://image.tmdb.org/t/p/w780/poster.jpg"_qs}, poster),
              std::nullopt);
    // Without a poster key every remote entry is a candidate.
    EXPECT_EQ(resolveBestBackdropUrl(std::nullopt, {u"https://image.tmdb.org/t/p/w780/poster.jpg"_qs}, std::nullopt),
              "https://image.tmdb.org/t/p/w780/poster.jpg");

    // The hero turns the choice into an image source, or "" for the gradient.
    DetailsHeroInputs inputs = movieInputs();
    inputs.posterUrl = poster;
    inputs.backdropUrl = samePoster;
    EXPECT_EQ(detailsHeroState(inputs, en).backdropSource, "");
    EXPECT_EQ(detailsHeroState(inputs, en).posterSource, artworkImageSource(*poster, kDetailsPosterDecodeWidth));
    inputs.backdropUrls = {u"https://img.example/wide.jpg"_qs};
    ArtworkCache cache;
    // The image is stored under the address and decode width that the hero's backdrop source uses.
    // Nothing is stored for the poster, so the two cached flags must differ.
    cache.insert(u"https://img.example/wide.jpg"_qs, DetailsBackdrop::kDecodeWidth, QImage(4, 4, QImage::Format_RGB32));
    const DetailsHeroState state = detailsHeroState(inputs, en, &cache);
    EXPECT_EQ(state.backdropSource,
              artworkImageSource(u"https://img.example/wide.jpg"_qs, DetailsBackdrop::kDecodeWidth));
    EXPECT_TRUE(state.backdropCached);
    EXPECT_FALSE(state.posterCached);
    // The poster passes through an address check as well, and a refused one gives an empty source.
    inputs.posterUrl = u"https://nimbral-benchmark.local/p.jpg"_qs;
    EXPECT_EQ(detailsHeroState(inputs, en).posterSource, "");
}

TEST_F(DetailsHeroTest, ButtonsReachTheirActionsAndTheTrailerAwaitsTheOpener) {
    struct Opened {
        QString title;
        QString url;
        int paused = 0;
    };
    // Shared, because the opener is copied into the view model and its copies must write to the
    // list the test reads.
    auto opened = std::make_shared<std::vector<Opened>>();
    // Title, address and callback are taken by value, so they live in the coroutine's frame across
    // the suspension. The capture lives in the lambda object instead, which must outlast each run.
    TrailerOpener opener = [opened](std::function<QCoro::Task<>()> beforeTrailer, QString title,
                                    QString url) -> QCoro::Task<> {
        Opened entry{std::move(title), std::move(url), 0};
        QCoro::Task<> before = beforeTrailer();
        // The entry is recorded after this wait, so its presence in the list shows that the step
        // before the trailer had finished.
        co_await std::move(before);
        entry.paused = 1;
        opened->push_back(entry);
    };
    DetailsHeroViewModel hero(english, opener);
    QSignalSpy changed(&hero, &DetailsHeroViewModel::stateChanged);

    int primary = 0, startOver = 0, removed = 0, favorite = 0, paused = 0;
    DetailsHeroInputs inputs = movieInputs();
    inputs.onPrimaryAction = [&] { ++primary; };
    inputs.onToggleFavorite = [&] { ++favorite; };
    inputs.onStartOver = [&] { ++startOver; };
    inputs.onRemoveProgress = [&] { ++removed; };
    inputs.onBeforeTrailer = [&paused]() -> QCoro::Task<> {
        ++paused;
        co_return;
    };
    hero.setInputs(inputs);
    EXPECT_EQ(changed.count(), 1);

    // Four callbacks and the trailer hook are set by now, but just the first two act. The others
    // also need progress or a trailer address, so the view model must refuse them even when called
    // directly.
    hero.primaryAction();
    hero.toggleFavorite();
    hero.startOver();                     // no progress: no button
    hero.removeProgress();                // no banner: no button
    testing::runTask(hero.openTrailer()); // no trailer address: no button
    EXPECT_EQ(std::tuple(primary, favorite, startOver, removed, paused), std::tuple(1, 1, 0, 0, 0));
    EXPECT_TRUE(opened->empty());

    inputs.progress = savedEntry(60, 600);
    // The outer blanks show whether the opener gets the value as stored or a trimmed one.
    inputs.trailerUrl = u" https://www.youtube.com/watch?v=dQw4w9WgXcQ "_qs;
    hero.setInputs(inputs);
    hero.startOver();
    hero.removeProgress();
    testing::runTask(hero.openTrailer());
    EXPECT_EQ(std::tuple(startOver, removed, paused), std::tuple(1, 1, 1));
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_EQ(opened->front().title, "Dune");
    EXPECT_EQ(opened->front().url, " https://www.youtube.com/watch?v=dQw4w9WgXcQ ") << "the stored value is passed";
    EXPECT_EQ(opened->front().paused, 1);

    // The detached form reaches the same opener.
    hero.watchTrailer();
    // watchTrailer() returns nothing to wait for, so the event loop is turned until the count of
    // detached tasks is zero, and only then is the second entry looked for.
    ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
    EXPECT_EQ(opened->size(), 2u);
}

} // namespace
} // namespace nimbral
