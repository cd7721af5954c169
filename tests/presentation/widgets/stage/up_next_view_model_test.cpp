/*
 * Checks the calculations behind the up-next cards without opening a window. The format tests call
 * the sizing, address and kicker functions directly with values on both sides of their limits. The
 * view model tests then check the state that computeUpNext builds from stage inputs, and the order
 * in which the model's methods call its actions.
 */
#include "presentation/widgets/stage/up_next_view_model.h"

#include "core/text/text.h"
#include "l10n/app_localizations_delegate.h"
#include "presentation/widgets/stage/up_next_format.h"
#include "support/controller/playback_fixtures.h"
#include "support/qstring_print.h"

#include <map>

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// Looks up each language once and keeps it. The static map owns the tables, so the returned
// reference stays valid after the call and when further languages are added.
const AppLocalizations &table(QLocale::Language language) {
    static std::map<QLocale::Language, std::shared_ptr<const AppLocalizations>> tables;
    auto &entry = tables[language];
    if (!entry) entry = lookupAppLocalizations(QLocale(language));
    return *entry;
}

TEST(UpNextFormatTest, CardVariantAndThumbnailSize) {
    struct Case {
        bool pip;
        double width, height, scale;
        bool full;
        QSize thumbnail; // empty: none
    };
    // A full card needs at least 460 by 260, and a true pip rules it out at any size. The larger
    // thumbnail goes by width over scale: 700 / 1.4 = 500 still gives 96 by 54, while 760 / 1.5 =
    // 507 gives 144 by 81.
    const Case cases[] = {
        {false, 459, 400, 1, false, {}},         {false, 800, 259, 1, false, {}},
        {false, 460, 260, 1, true, {96, 54}},    {false, 700, 400, 1.4, true, {96, 54}},
        {false, 700, 400, 1.3, true, {144, 81}}, {false, 760, 400, 1.5, true, {144, 81}},
        {true, 379, 210, 1, false, {}},          {true, 380, 210, 1, false, {64, 36}},
        {true, 1280, 720, 1, false, {64, 36}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pip << " " << c.width << "x" << c.height << " s " << c.scale);
        EXPECT_EQ(isFullUpNextCard(c.pip, c.width, c.height), c.full);
        const auto size = resolveUpNextThumbnailSize(c.pip, c.width, c.height, true, c.scale);
        // No result becomes QSize(), the same value that {} builds in the table.
        EXPECT_EQ(size.value_or(QSize()), c.thumbnail);
    }
    // With the fourth argument false there is no thumbnail, even on a stage with ample room.
    EXPECT_FALSE(resolveUpNextThumbnailSize(false, 1280, 720, false, 1));
}

TEST(UpNextFormatTest, WidthsCountdownArrangementAndAddresses) {
    // The upper bound follows the stage, 500 - 32 = 468, until it is capped at 780; the lower
    // bound stays at 340 in all three cases.
    EXPECT_EQ(fullCardWidthRange(500, 1, false), (CardWidthRange{340, 468}));
    EXPECT_EQ(fullCardWidthRange(1600, 1, false), (CardWidthRange{340, 780}));
    EXPECT_EQ(fullCardWidthRange(1600, 1.5, true), (CardWidthRange{340, 1230}));
    // Scale counts against the width here too: 900 / 1.5 = 600 is wide, 800 / 1.5 = 533 is not.
    EXPECT_TRUE(isCountdownWide(900, 1.5));
    EXPECT_FALSE(isCountdownWide(800, 1.5));

    const auto resolved = [](const QString &address) { return resolvedNextEpisodeThumbnailUrl(address); };
    // Outer spaces are trimmed before the address is judged, which is also why one made of spaces
    // yields nothing below.
    EXPECT_EQ(resolved(QStringLiteral("  https://img.example/e2.jpg ")), QStringLiteral("https://img.example/e2.jpg"));
    EXPECT_EQ(resolved(QStringLiteral("http://img.example/e2.jpg")), QStringLiteral("http://img.example/e2.jpg"));
    EXPECT_FALSE(resolved(QStringLiteral("ftp://img.example/e2.jpg")));
    // The scheme is matched by case, so capitals are refused although the same address in lower
    // case passes.
    EXPECT_FALSE(resolved(QStringLiteral("HTTP://img.example/e2.jpg")));
    EXPECT_FALSE(resolved(QStringLiteral("http://nimbral-benchmark.local/e2.jpg")));
    EXPECT_FALSE(resolved(QStringLiteral("   ")));
    EXPECT_FALSE(resolvedNextEpisodeThumbnailUrl(std::nullopt));
}

TEST(UpNextFormatTest, KickerKeepsArabicAndUpperCasesTheRest) {
    EXPECT_EQ(formatUpNextKicker(table(QLocale::Arabic)), table(QLocale::Arabic).upNextHeader());
    for (const auto language : {QLocale::English, QLocale::German, QLocale::Turkish}) {
        const AppLocalizations &l10n = table(language);
        EXPECT_EQ(formatUpNextKicker(l10n), text::toUpper(l10n.upNextHeader())) << l10n.localeName().toStdString();
    }
    // The loop compares with text::toUpper itself, so this literal is what pins the actual
    // wording.
    EXPECT_EQ(formatUpNextKicker(table(QLocale::English)), u"UP NEXT");
}

TEST(UpNextViewModelTest, StateFromTheStage) {
    StageInputs in;
    in.snapshot = testing::snapshotOf(testing::liveChannel(QStringLiteral("e1")), PlaybackStatus::completed);
    in.nextEpisodeCountdownSeconds = 7;
    in.nextEpisodeThumbnailUrl = QStringLiteral("https://img.example/e2.jpg");
    UpNextState st = computeUpNext({in, 1280, 720, 1, false}, table(QLocale::English));
    EXPECT_TRUE(st.full);
    // No label has been set yet, so the title falls back to a general one, and the animation key
    // below is built from that fallback.
    EXPECT_EQ(st.title, u"Next Episode");
    EXPECT_EQ(st.countdownText, u"Playing next episode in 7s...");
    EXPECT_EQ(st.thumbnailWidth, 144);
    EXPECT_EQ(st.promptThumbnailGap, 16);
    EXPECT_EQ(st.countdownAnimKey, u"countdown_anim_e1_Next Episode");

    in.nextEpisodeLabel = QStringLiteral("S1 E2 · Arrival");
    in.nextEpisodeCountdownSeconds = 6;
    const UpNextState tick = computeUpNext({in, 1280, 720, 1, false}, table(QLocale::English));
    EXPECT_EQ(tick.promptAnimKey, u"up_next_anim_e1_S1 E2 · Arrival");
    EXPECT_EQ(tick.imageKey, u"up_next_loaded_e1_S1 E2 · Arrival_https://img.example/e2.jpg");
    // The seconds are not part of the key: going from 6 to 5 must leave it equal, or the entrance
    // would replay every second.
    in.nextEpisodeCountdownSeconds = 5;
    EXPECT_EQ(computeUpNext({in, 1280, 720, 1, false}, table(QLocale::English)).countdownAnimKey, tick.countdownAnimKey)
        << "a countdown tick keeps the entrance";

    in.isDesktopPipMode = true;
    st = computeUpNext({in, 480, 270, 1, true}, table(QLocale::English));
    EXPECT_FALSE(st.full);
    EXPECT_EQ(st.thumbnailWidth, 64);
    EXPECT_EQ(st.thumbnailRadius, 5);
    EXPECT_EQ(st.promptThumbnailGap, 8);
}

TEST(UpNextViewModelTest, ThePromptRequestsStageFocusFirstAndTheCountdownCallsStraightThrough) {
    QStringList calls;
    UpNextViewModel vm(
        UpNextActions{[&] { calls << QStringLiteral("focus"); }, [&] { calls << QStringLiteral("play"); },
                      [&] { calls << QStringLiteral("dismiss"); }, [&] { calls << QStringLiteral("cancel"); }});
    vm.play();
    vm.dismiss();
    vm.playNow();
    vm.cancel();
    // Four calls give six entries: play and dismiss each put focus first, while playNow and cancel
    // add just their own.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("focus"), QStringLiteral("play"), QStringLiteral("focus"),
                                  QStringLiteral("dismiss"), QStringLiteral("play"), QStringLiteral("cancel")}));
}

} // namespace
} // namespace nimbral
