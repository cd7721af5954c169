/*
 * Checks the formatting rules behind a live channel row: the padded number, the row height, the
 * second line, the colours and the message for an empty list. The tests call free functions
 * directly, and where they loop over cases SCOPED_TRACE names the one that failed. The second-line
 * tests build a channel and a schedule around a fixed instant, so no result depends on the real
 * clock. Their words come from the app's own catalogue, so a changed English or French text fails
 * here too.
 */
#include "core/text/bidi_isolate.h"
#include "l10n/app_localizations_delegate.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/live/channel_row_format.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(ChannelRowFormatTest, NumbersArePaddedToFourDigitsAndLongerOnesStay) {
    // Four digits are a minimum and not a limit: 7 gains three zeros, 0 is padded like any other
    // number, and 12345 keeps all five digits.
    EXPECT_EQ(formatChannelNumber(7), "0007");
    EXPECT_EQ(formatChannelNumber(0), "0000");
    EXPECT_EQ(formatChannelNumber(12345), "12345");
}

TEST(ChannelRowFormatTest, RowExtentFollowsTheTextScaleWithinItsBounds) {
    // The cases fit 72 times the scale, held between 72 and 102. A scale of 1.3 gives 93.6, 1.5
    // would give 108 and stops at 102, and 0.8 would give 57.6 and stays at 72.
    const std::pair<double, double> cases[] = {{0.8, 72}, {1.0, 72}, {1.3, 93.6}, {1.5, 102}, {2.0, 102}};
    for (const auto &[scale, extent] : cases) {
        SCOPED_TRACE(scale);
        EXPECT_DOUBLE_EQ(channelRowExtent(scale), extent);
    }
}

// The title doubles as the id, so programmes in one list need different titles to have different
// ids.
EpgProgram program(const QString &title, const Instant &start, const Instant &end) {
    EpgProgram::Fields fields;
    fields.id = title;
    fields.title = title;
    fields.startUtc = start;
    fields.endUtc = end;
    return EpgProgram(std::move(fields));
}

TEST(ChannelRowFormatTest, SecondLineShowsTheProgrammeAiringNowElseTheGroup) {
    const auto l10n = lookupAppLocalizations(QLocale(QLocale::English));
    Channel::Fields fields;
    fields.id = "c1";
    fields.name = "One";
    fields.group = "News";
    const Channel channel(std::move(fields));
    // Programme times are offsets from this one instant, so the boundary cases meet it exactly.
    const Instant now = Instant::fromMillis(1'700'000'000'000, true);
    const auto minutes = [&](int m) { return now + std::chrono::minutes(m); };

    struct Case {
        const char *name;
        std::vector<EpgProgram> programs;
        // In order: the text, whether it is a programme airing now, and the label before it, which
        // is empty when the group is shown.
        ChannelSecondLine expected;
    };
    // A programme airs from its start up to but not including its end: "Done" ends at now and
    // gives way to the group, while "Fresh" starts at now and counts. When two overlap, list order
    // decides and not the start time, so "Second" is shown although "First" began ten minutes
    // earlier.
    const Case cases[] = {
        {"no programme", {}, {"News", false, {}}},
        {"airing now",
         {program("Early", minutes(-60), minutes(-30)), program("Late", minutes(-30), minutes(30))},
         {"Late", true, "Now:"}},
        {"ended exactly now", {program("Done", minutes(-30), now)}, {"News", false, {}}},
        {"starts exactly now", {program("Fresh", now, minutes(30))}, {"Fresh", true, "Now:"}},
        {"overlapping: the earlier in the list",
         {program("Second", minutes(-10), minutes(20)), program("First", minutes(-20), minutes(10))},
         {"Second", true, "Now:"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChannelEpgSchedule::Fields scheduleFields;
        scheduleFields.channelId = "c1";
        scheduleFields.programs = std::make_shared<const EpgProgramList>(c.programs);
        const ChannelEpgSchedule schedule(std::move(scheduleFields));
        const ChannelSecondLine line = channelSecondLine(*l10n, channel, &schedule, now);
        EXPECT_EQ(line.text, c.expected.text);
        EXPECT_EQ(line.isNowPlaying, c.expected.isNowPlaying);
        EXPECT_EQ(line.nowLabel, c.expected.nowLabel);
    }
    // A channel may have no schedule at all: a null pointer gives the group, just as an empty list
    // does.
    EXPECT_EQ(channelSecondLine(*l10n, channel, nullptr, now).text, "News");
}

// In every language the words before the title come apart from it, and with one space and the isolated
// title they make the catalogue's sentence again. French says "En cours", which leaves the title room.
TEST(ChannelRowFormatTest, TheNowLabelComesApartFromTheTitleInEveryLanguage) {
    Channel::Fields fields;
    fields.id = "c1";
    fields.name = "One";
    const Channel channel(std::move(fields));
    const Instant now = Instant::fromMillis(1'700'000'000'000, true);
    ChannelEpgSchedule::Fields scheduleFields;
    scheduleFields.channelId = "c1";
    // The title opens with U+202E, the right-to-left override, which would reverse the text after
    // it if the title were not isolated. The programme runs five minutes either side of now, so
    // each language takes the airing branch.
    scheduleFields.programs = std::make_shared<const EpgProgramList>(
        EpgProgramList{program("\u202EEvening News", now - std::chrono::minutes(5), now + std::chrono::minutes(5))});
    const ChannelEpgSchedule schedule(std::move(scheduleFields));
    for (const QLocale::Language language :
         {QLocale::English, QLocale::French, QLocale::Spanish, QLocale::German, QLocale::Turkish, QLocale::Italian,
          QLocale::Dutch, QLocale::Portuguese, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        const auto l10n = lookupAppLocalizations(QLocale(language));
        const ChannelSecondLine line = channelSecondLine(*l10n, channel, &schedule, now);
        EXPECT_TRUE(line.isNowPlaying);
        // The text keeps the bare title, control character included; isolation is added only where
        // label and title are joined.
        EXPECT_EQ(line.text, "\u202EEvening News");
        EXPECT_FALSE(line.nowLabel.isEmpty());
        EXPECT_FALSE(line.nowLabel.back().isSpace());
        // The catalogue gets the bare title too, so the two sides match only if its sentence
        // isolates the title in the same way.
        EXPECT_EQ(line.nowLabel + u' ' + text::isolateBidi(line.text), l10n->channelNowPrefix(line.text));
        if (language == QLocale::French) {
            EXPECT_EQ(line.nowLabel, "En cours :");
        }
    }
}

TEST(ChannelRowFormatTest, PlayingLookWinsOverTheGuideSelectionButTheGuideGlyphStaysAccent) {
    struct Case {
        const char *name;
        bool playing;
        bool guide;
        QColor background;
        QColor number;
        int weight;
        QColor guideGlyph;
    };
    // All four combinations of the two flags. Playing alone decides the number colour and the
    // weight, guide alone decides the guide glyph, and the background follows guide only while the
    // row is not playing.
    const Case cases[] = {
        {"playing and guide", true, true, QColor(0xFF162C3D), Theme::accent(), 600, Theme::accent()},
        {"playing", true, false, QColor(0xFF162C3D), Theme::accent(), 600, Theme::muted()},
        {"guide", false, true, QColor::fromRgba(qRgba(0x1B, 0x23, 0x32, 191)), Theme::muted(), 400, Theme::accent()},
        {"other", false, false, QColor(Qt::transparent), Theme::muted(), 400, Theme::muted()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelRowLook look = channelRowLook(c.playing, c.guide);
        // Compared as 8-bit RGBA, because QColor's own equality also looks at the colour spec and
        // the wider stored components.
        EXPECT_EQ(look.background.rgba(), c.background.rgba());
        EXPECT_EQ(look.numberColor, c.number);
        EXPECT_EQ(look.nameWeight, c.weight);
        EXPECT_EQ(look.guideGlyphColor, c.guideGlyph);
    }
}

TEST(ChannelRowFormatTest, OnlyAQueryWithMoreThanWhiteSpaceGivesTheSearchMessage) {
    // A query of spaces counts as no query, so the message is about the category and not about a
    // search.
    EXPECT_EQ(channelListEmptyState(false, "   "), ChannelListEmptyState::category);
    EXPECT_EQ(channelListEmptyState(false, ""), ChannelListEmptyState::category);
    EXPECT_EQ(channelListEmptyState(false, " bbc "), ChannelListEmptyState::search);
    // With the first argument true there is no empty state, whatever the query holds.
    EXPECT_EQ(channelListEmptyState(true, "bbc"), ChannelListEmptyState::none);
}

} // namespace
} // namespace nimbral
