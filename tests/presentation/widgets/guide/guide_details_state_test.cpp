/*
 * Checks the texts and flags that computeGuideDetailsState derives for the guide's details panel.
 * The fixture holds one set of input values with a fixed clock; a test changes some of them and
 * calls compute, which passes them on with the loading flag and the English texts. Because the
 * result is a separate state object, a test has to compute again after each change to see its
 * effect.
 */
#include "presentation/widgets/guide/guide_details_state.h"

#include "domain/models/epg_test_support.h"
#include "l10n/app_localizations_delegate.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using epg_test::utc;

// The group is fixed to News because the channel line shows the group, while other texts show the
// name. Different words let a test tell the two apart.
ChannelPtr namedChannel(const QString &id, const QString &name) {
    Channel::Fields fields;
    fields.id = id;
    fields.name = name;
    fields.group = QStringLiteral("News");
    return std::make_shared<const Channel>(fields);
}

class GuideDetailsStateTest : public ::testing::Test {
protected:
    // Reads the fixture's values at the time of the call, so set them first.
    GuideDetailsState compute(bool loading = false) { return computeGuideDetailsState(values, loading, *l10n); }

    // Declared first so that the time zone is in force before the other members are initialised
    // and is released after they are destroyed.
    testing::ScopedTimeZone zone{"UTC0"};
    std::shared_ptr<const AppLocalizations> l10n = lookupAppLocalizations(QLocale(QLocale::English));
    ChannelPtr news = namedChannel(QStringLiteral("a"), QStringLiteral("News 24"));
    ChannelPtr sport = namedChannel(QStringLiteral("b"), QStringLiteral("Sport One"));
    EpgProgram earlier = epg_test::programme(QStringLiteral("p1"), utc(2026, 1, 5, 9), utc(2026, 1, 5, 10));
    EpgProgram airing = epg_test::programme(QStringLiteral("p2"), utc(2026, 1, 5, 10), utc(2026, 1, 5, 11));
    EpgProgram later = epg_test::programme(QStringLiteral("p3"), utc(2026, 1, 5, 11), utc(2026, 1, 5, 12));
    // The clock stands at 10:30, half an hour into the 10:00 to 11:00 programme. The programme
    // before it ended at 10:00 and the one after it starts at 11:00, so the three cover past,
    // current and future.
    GuideBuildValues values = [this] {
        GuideBuildValues v;
        v.now = utc(2026, 1, 5, 10, 30);
        return v;
    }();
};

TEST_F(GuideDetailsStateTest, NoPanelWithoutAGuideChannel) {
    EXPECT_FALSE(compute().shown);
}

TEST_F(GuideDetailsStateTest, ChannelPartAndTheTextsWithoutAProgramme) {
    values.guideChannel = news;
    // With a channel but no programme the panel is still shown, and the loading flag changes both
    // the channel line and the placeholder text. Without loading, the placeholder names the
    // channel instead.
    GuideDetailsState s = compute(true);
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.channelLine, QString::fromUtf8("\u2068News\u2069  •  Loading schedule..."));
    EXPECT_FALSE(s.hasProgram);
    EXPECT_EQ(s.noProgramText, "Loading EPG schedule...");
    EXPECT_EQ(compute(false).noProgramText,
              "No program information available for \"\u2068News 24\u2069\" on the selected date.");
    EXPECT_EQ(s.watchLabel, "Watch Channel");
    EXPECT_EQ(s.playingBadge, "");
    EXPECT_EQ(s.otherPlaying, "");

    // The guide channel stays News 24 throughout, so only the playing channel decides here. A
    // different one is named in otherPlaying; the same one gives the badge and changes the watch
    // label, and otherPlaying is empty again.
    values.playingChannel = sport;
    EXPECT_EQ(compute().otherPlaying, "Playing: \u2068Sport One\u2069");
    values.playingChannel = news;
    s = compute();
    EXPECT_EQ(s.playingBadge, "PLAYING NOW");
    EXPECT_EQ(s.otherPlaying, "");
    EXPECT_EQ(s.watchLabel, "Return to Live TV");
}

TEST_F(GuideDetailsStateTest, ProgrammeBadgesAndShowAiringNow) {
    values.guideChannel = news;
    // Stays the same for all cases, so a differing result can only come from the programme shown.
    values.airingProgram = airing;
    struct Case {
        const char *name;
        EpgProgram shown;
        const char *badge;
        bool offersAiringNow;
    };
    // At 10:30 the programme that ended at 10:00 is past, and the one starting at 11:00 gets the
    // neutral badge. Both offer the way back to the airing programme, which would be pointless
    // when that one is already shown.
    const Case cases[] = {
        {"airing", airing, "CURRENTLY AIRING", false},
        {"ended", earlier, "PAST PROGRAM", true},
        {"later", later, "SELECTED PROGRAM", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        values.shownProgram = c.shown;
        const GuideDetailsState s = compute();
        EXPECT_TRUE(s.hasProgram);
        EXPECT_EQ(s.programBadge, c.badge);
        EXPECT_EQ(!s.showAiringNow.isEmpty(), c.offersAiringNow);
        // The fixture's programmes get only an id and times, so each case also covers the
        // replacement text and the flag that marks it as a replacement.
        EXPECT_EQ(s.description, "No program description provided by the guide source.");
        EXPECT_TRUE(s.descriptionMissing);
    }
}

} // namespace
} // namespace nimbral
