/*
 * Checks when CatalogSearchSync passes typed text on and when text from the controller may replace
 * what the field holds. Each sync gets a manual timer source and a callback that appends to a
 * list, so a test edits, submits or clears, fires the delay by hand and reads the reports in
 * order. For the other direction receive() is given the controller's text, and its answer depends
 * on focus, on a report still pending and on whether that text changed elsewhere.
 */
#include "presentation/widgets/catalog/catalog_search_sync.h"
#include "support/manual_timer_source.h"
#include "support/qstring_print.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace nimbral {
namespace {

const QString kSearchReportTimer = QStringLiteral("searchReport");

class CatalogSearchSyncTest : public ::testing::Test {
protected:
    // The callback writes into the fixture, which outlives the sync because each test holds it in
    // a local variable.
    std::unique_ptr<CatalogSearchSync> make(const QString &initial = {}) {
        return std::make_unique<CatalogSearchSync>(timers, kSearchReportTimer, initial,
                                                   [this](const QString &text) { reports << text; });
    }

    testing::ManualTimerSource timers;
    QStringList reports;
};

TEST_F(CatalogSearchSyncTest, TypingReportsOnceAfterThePauseClearingAndEnterAtOnce) {
    auto sync = make();
    // The three edits share one delay, so only the last text, "dun", is reported.
    sync->edited("d");
    sync->edited("du");
    sync->edited("dun");
    EXPECT_TRUE(reports.isEmpty());
    ASSERT_TRUE(sync->isReportPending());
    EXPECT_EQ(timers.interval(kSearchReportTimer), std::chrono::milliseconds(160));
    EXPECT_TRUE(timers.fire(kSearchReportTimer));
    EXPECT_EQ(reports, QStringList{"dun"});
    EXPECT_EQ(sync->lastReportedQuery(), "dun");

    // Deleting the whole text reports at once and drops the report still to come.
    sync->edited("dune");
    sync->edited("");
    EXPECT_EQ(reports, (QStringList{"dun", ""}));
    // A false result means that no timer was left to fire: the empty text cancelled the report of
    // "dune".
    EXPECT_FALSE(timers.fire(kSearchReportTimer));

    // Enter right after typing reports at once; the delayed report never comes.
    sync->edited("alien");
    sync->submitted("alien");
    EXPECT_EQ(reports.last(), "alien");
    EXPECT_FALSE(timers.fire(kSearchReportTimer));

    sync->edited("x");
    sync->cleared();
    EXPECT_EQ(reports.last(), "");
    EXPECT_EQ(sync->fieldText(), "");
    EXPECT_FALSE(timers.fire(kSearchReportTimer));
    // The four are "dun", "", "alien" and ""; the edits to "dune" and "x" were overtaken before
    // their delay ran out.
    EXPECT_EQ(reports.size(), 4);
}

TEST_F(CatalogSearchSyncTest, ThePaneGoneNothingIsReported) {
    auto sync = make();
    sync->edited("dune");
    // Destroying the sync has to stop its timer, or the delayed report would run for a pane that
    // no longer exists.
    sync.reset();
    EXPECT_FALSE(timers.isActive(kSearchReportTimer));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(CatalogSearchSyncTest, TheFieldTakesOverTheControllersTextOnlyWhenItChangedElsewhereOrTheFieldIsIdle) {
    struct Case {
        const char *name;
        bool focused;
        std::function<void(CatalogSearchSync &)> arrange; // from controller text "old"
        QString incoming;
        std::optional<QString> adopted;
        bool pendingAfter;
    };
    const Case cases[] = {
        {"changed elsewhere while typing: taken over, the typed report dropped", true,
         [](CatalogSearchSync &s) { s.edited("olde"); }, "news", "news", false},
        {"unchanged while typing: the typing stays", true, [](CatalogSearchSync &s) { s.edited("olde"); }, "old",
         std::nullopt, true},
        {"unfocused with a report to come: the typing stays", false, [](CatalogSearchSync &s) { s.edited("olde"); },
         "old", std::nullopt, true},
        {"the controller catching up with the report is no outside change", true,
         [](CatalogSearchSync &s) { s.submitted("older"); }, "older", std::nullopt, false},
        {"focused, idle, differing: the user's text stays", true,
         [](CatalogSearchSync &s) {
             s.edited("olde");
             s.cleared();
             s.edited("o");
             s.submitted("o");
         },
         "old", std::nullopt, false},
        {"unfocused, idle, differing: taken over", false,
         [](CatalogSearchSync &s) {
             // Leaves "o" in the field with nothing pending while the controller still says "old".
             // Only the missing focus separates this case from the one above.
             s.edited("o");
             s.submitted("o");
         },
         "old", "old", false},
        {"unfocused, idle, equal: nothing to do", false, [](CatalogSearchSync &) {}, "old", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto sync = make("old");
        sync->setFocused(c.focused);
        c.arrange(*sync);
        // Returns the text the field took over, or nullopt when the field keeps its own.
        const std::optional<QString> adopted = sync->receive(c.incoming);
        EXPECT_EQ(adopted, c.adopted);
        EXPECT_EQ(sync->isReportPending(), c.pendingAfter);
        if (c.adopted) {
            EXPECT_EQ(sync->fieldText(), *c.adopted);
            // Text taken over counts as already reported, since the controller is where it came
            // from.
            EXPECT_EQ(sync->lastReportedQuery(), *c.adopted);
        }
    }
}

TEST_F(CatalogSearchSyncTest, AnIdleUnfocusedFieldEmptiesWhenTheControllerTextIsEmpty) {
    // Never focused and with nothing pending, so the field is free to follow. The empty string
    // that receive() returns is an adopted value, not the nullopt that means no change.
    auto sync = make("dune");
    EXPECT_EQ(sync->fieldText(), "dune");
    // The controller's text was emptied by, say, a source switch; it reads "" on the next inputs.
    EXPECT_EQ(sync->receive(""), QString(""));
    EXPECT_EQ(sync->fieldText(), "");
    EXPECT_TRUE(reports.isEmpty()); // taking over reports nothing
}

} // namespace
} // namespace nimbral
