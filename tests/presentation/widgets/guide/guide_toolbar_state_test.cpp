/*
 * Feeds hand-built inputs to computeGuideToolbarState and formatScheduleDateLabel and compares the
 * resulting texts and flags literally, without a controller or a QML view. The helper onDay fills
 * a small input, with one selected day that is also the one available, and a test then sets what
 * it wants to vary. Dates are local midnights, so a test fixes the time zone before it builds one.
 * Expected strings are the English or German wording, so a changed translation shows up here too.
 */
#include "presentation/widgets/guide/guide_toolbar_state.h"

#include "domain/models/epg_test_support.h"
#include "l10n/app_localizations_delegate.h"
#include "support/qstring_print.h"
#include "support/scoped_time_zone.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using epg_test::local;
using testing::ScopedTimeZone;

std::shared_ptr<const AppLocalizations> language(QLocale::Language which) {
    return lookupAppLocalizations(QLocale(which));
}

// Dates as the controller lists them: local midnights.
PlayerController::TvGuideDateListPtr days(std::initializer_list<Instant> list) {
    return std::make_shared<const PlayerController::TvGuideDateList>(list);
}

// Leaves the flags of both day buttons at their defaults. A test with more days has to replace
// availableDates and also set canSelectNext, as nothing here derives one from the other.
GuideToolbarInputs onDay(const Instant &now, const Instant &selected) {
    GuideToolbarInputs inputs;
    inputs.values.now = now;
    inputs.values.selectedDate = selected;
    inputs.values.availableDates = days({selected});
    return inputs;
}

TEST(GuideToolbarStateTest, DayButtonsAndTheDateMenu) {
    // The zone has to be in force before the midnights below are made, because they and local()
    // are taken in the current zone, and it has to stay in force while labels are worked out.
    ScopedTimeZone zone("UTC0");
    const auto en = language(QLocale::English);
    const Instant mon = Instant::localMidnight(2026, 1, 5);
    const Instant tue = Instant::localMidnight(2026, 1, 6);
    const Instant wed = Instant::localMidnight(2026, 1, 7);

    GuideToolbarInputs one = onDay(local(2026, 1, 5, 9, 0), mon);
    GuideToolbarState s = computeGuideToolbarState(one, *en);
    EXPECT_FALSE(s.previousEnabled);
    EXPECT_FALSE(s.nextEnabled);
    EXPECT_EQ(s.previousToolTip, "No earlier schedule day available in this EPG feed");
    EXPECT_EQ(s.nextToolTip, "No later schedule day available in this EPG feed");
    ASSERT_EQ(s.dates.size(), 1);
    EXPECT_EQ(s.dates[0].toMap()["label"].toString(), QString::fromUtf8("Today • Mon, Jan 5"));
    EXPECT_EQ(s.dateToolTip, "Select schedule date (1 available)");

    // Of the three days the 5th equals selectedDate, so entry 0 is the marked one. The prefix
    // follows the distance from the day of now: the 6th is one day on and gets "Tomorrow", the 7th
    // is two days on and shows the bare date.
    GuideToolbarInputs three = onDay(local(2026, 1, 5, 9, 0), mon);
    three.values.availableDates = days({mon, tue, wed});
    three.canSelectNext = true;
    s = computeGuideToolbarState(three, *en);
    EXPECT_EQ(s.nextToolTip, "Next schedule day");
    ASSERT_EQ(s.dates.size(), 3);
    EXPECT_TRUE(s.dates[0].toMap()["selected"].toBool());
    EXPECT_FALSE(s.dates[1].toMap()["selected"].toBool());
    EXPECT_EQ(s.dates[1].toMap()["label"].toString(), QString::fromUtf8("Tomorrow • Tue, Jan 6"));
    EXPECT_EQ(s.dates[2].toMap()["label"].toString(), "Wed, Jan 7");
}

TEST(GuideToolbarStateTest, DateLabels) {
    ScopedTimeZone zone("UTC0");
    const QDate today(2026, 1, 5);
    const auto en = language(QLocale::English);
    const auto de = language(QLocale::German);
    // Yields no text, so the label has to come from the fallback: English is spelled out by hand
    // as "Wed, Jan 7", while German drops to the plain "2026-1-5" with its "Heute" prefix still in
    // place.
    const ScheduleDateFormatter failing = [](const QDate &, const QString &) { return std::nullopt; };
    struct Case {
        const char *name;
        // A reference, so en and de above must live as long as the cases.
        const AppLocalizations &l10n;
        QDate date;
        ScheduleDateFormatter formatter;
        const char *expected;
    };
    const Case cases[] = {
        {"English by hand", *en, QDate(2026, 1, 7), failing, "Wed, Jan 7"},
        {"yesterday", *en, QDate(2026, 1, 4), failing, "Yesterday • Sun, Jan 4"},
        {"a failing formatter", *de, QDate(2026, 1, 5), failing, "Heute • 2026-1-5"},
        {"German through ICU", *de, QDate(2026, 1, 7), formatScheduleDateWithIcu, "Mi., 7. Jan."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatScheduleDateLabel(c.date, today, c.l10n, c.formatter), QString::fromUtf8(c.expected));
    }
}

TEST(GuideToolbarStateTest, CalendarDaysAcrossDaylightSavingChanges) {
    // A POSIX rule: one hour ahead of UTC, two in summer, changing on the last Sundays of March
    // and October. In 2026 those are 29 March, 23 hours long, and 25 October, 25 hours long. From
    // midnight on the 29th to midnight on the 30th is less than 24 hours, so dividing elapsed time
    // by a day would give 0; the label has to compare calendar dates.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto en = language(QLocale::English);
    struct Case {
        const char *name;
        Instant now;
        Instant selected;
        const char *expected;
    };
    const Case cases[] = {
        {"the spring day, then tomorrow", local(2026, 3, 29, 12, 0), Instant::localMidnight(2026, 3, 30),
         "Tomorrow • Mon, Mar 30"},
        {"the day after, the spring day", local(2026, 3, 30, 0, 30), Instant::localMidnight(2026, 3, 29),
         "Yesterday • Sun, Mar 29"},
        {"the autumn day, then tomorrow", local(2026, 10, 25, 23, 30), Instant::localMidnight(2026, 10, 26),
         "Tomorrow • Mon, Oct 26"},
        {"the day after, the autumn day", local(2026, 10, 26, 0, 30), Instant::localMidnight(2026, 10, 25),
         "Yesterday • Sun, Oct 25"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(computeGuideToolbarState(onDay(c.now, c.selected), *en).dateLabel, QString::fromUtf8(c.expected));
    }
}

TEST(GuideToolbarStateTest, CountsButtonsBannersAndTheEmptyState) {
    ScopedTimeZone zone("UTC0");
    const auto en = language(QLocale::English);
    GuideToolbarInputs in = onDay(local(2026, 1, 5, 9, 0), Instant::localMidnight(2026, 1, 5));
    const auto channel = [](const char *id) {
        Channel::Fields fields;
        fields.id = QString::fromLatin1(id);
        return std::make_shared<const Channel>(fields);
    };
    in.values.channels = std::make_shared<const ChannelList>(ChannelList{channel("a")});
    GuideToolbarState s = computeGuideToolbarState(in, *en);
    EXPECT_EQ(s.channelsInView, "1 channel in view");
    EXPECT_FALSE(s.showMapButton);
    EXPECT_EQ(s.xmltvLabel, "XMLTV Feed");
    EXPECT_FALSE(s.showDiagnosticsToggle);
    EXPECT_EQ(s.errorText, "");
    EXPECT_EQ(s.staleText, "");
    EXPECT_FALSE(s.showClearSearch);

    // The second pass switches the remaining inputs on together. The map button appears with the
    // guide channel, and its label follows guideChannelMapped, which is a separate input.
    in.values.channels = std::make_shared<const ChannelList>(ChannelList{channel("a"), channel("b")});
    in.values.guideChannel = channel("a");
    in.guideChannelMapped = true;
    in.xmltvActive = true;
    in.diagnosticsEnabled = true;
    in.errorMessage = QStringLiteral("Failed to load EPG.");
    in.showingStale = true; // without a schedule the time reads "earlier"
    in.searchQuery = QStringLiteral("news");
    in.values.compact = true;
    s = computeGuideToolbarState(in, *en);
    EXPECT_EQ(s.channelsInView, "2 channels in view");
    EXPECT_TRUE(s.showMapButton);
    EXPECT_EQ(s.mapLabel, "Mapped");
    EXPECT_EQ(s.xmltvLabel, "XMLTV Active");
    EXPECT_TRUE(s.showDiagnosticsToggle);
    EXPECT_EQ(s.errorText, "Failed to load EPG.");
    EXPECT_EQ(s.staleText, "Showing cached EPG schedule (last fetched earlier). Refresh failed or offline.");
    EXPECT_TRUE(s.showClearSearch);
    EXPECT_EQ(s.clearSearchLabel, "Clear Search");
    EXPECT_EQ(s.searchWidth, 220);

    ChannelEpgSchedule::Fields schedule;
    schedule.fetchedAtUtc = epg_test::utc(2026, 1, 5, 8, 15);
    in.values.schedule = std::make_shared<const ChannelEpgSchedule>(schedule);
    EXPECT_EQ(computeGuideToolbarState(in, *en).staleText,
              "Showing cached EPG schedule (last fetched 08:15). Refresh failed or offline.");
}

} // namespace
} // namespace nimbral
