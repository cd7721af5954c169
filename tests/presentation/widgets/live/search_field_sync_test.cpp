/*
 * Checks how a search field and the controller's query stay in step. The field's own changes go in
 * through edited or cleared, and the controller's text through receive, which returns the text the
 * field must take over, or nullopt to leave it alone.
 */
#include "presentation/widgets/live/search_field_sync.h"
#include "support/qstring_print.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(SearchFieldSyncTest, TypingWhileTheControllerEchoesEachChangeIsNeverReplaced) {
    SearchFieldSync sync;
    sync.setFocused(true);
    for (const QString &typed : QStringList({"n", "ne", "new", "news"})) {
        EXPECT_EQ(sync.edited(typed), typed);
        EXPECT_EQ(sync.receive(typed), std::nullopt) << typed.toStdString();
    }
    // Two quick edits before the controller's answer: the answer is the newest report.
    sync.edited("news 2");
    sync.edited("news 24");
    EXPECT_EQ(sync.receive("news 24"), std::nullopt);
    EXPECT_EQ(sync.fieldText(), "news 24");
}

TEST(SearchFieldSyncTest, WhenTheControllerTextReplacesTheField) {
    struct Case {
        const char *name;
        bool focused;
        QString reported; // the field's last edit, empty for none
        QString query;
        std::optional<QString> adopted;
    };
    const Case cases[] = {
        {"a change made elsewhere, even while focused", true, "news", "sport", QString("sport")},
        {"the echo of the pane's own report", true, "news", "news", std::nullopt},
        {"an unfocused field takes a differing query", false, "news", "old", QString("old")},
        {"a focused field keeps its text when the query did not move", true, "news", "old", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // "old" is the query known at the start. Receiving "old" after an edit to "news" therefore
        // means that the query has not moved: a focused field keeps "news", an unfocused one goes
        // back to "old".
        SearchFieldSync sync(QStringLiteral("old"));
        sync.setFocused(c.focused);
        if (!c.reported.isEmpty()) sync.edited(c.reported);
        EXPECT_EQ(sync.receive(c.query), c.adopted);
        // Taking over a text also makes it the last reported query, so the field and the report
        // agree again.
        if (c.adopted) {
            EXPECT_EQ(sync.fieldText(), *c.adopted);
            EXPECT_EQ(sync.lastReportedQuery(), *c.adopted);
        }
    }
}

TEST(SearchFieldSyncTest, ClearingReportsTheEmptyTextAndItsEchoChangesNothing) {
    SearchFieldSync sync(QStringLiteral("news"));
    sync.setFocused(true);
    EXPECT_EQ(sync.cleared(), "");
    EXPECT_EQ(sync.fieldText(), "");
    // The empty text is a real query here and differs from nullopt, which means no change.
    EXPECT_EQ(sync.receive(""), std::nullopt);
}

} // namespace
} // namespace nimbral
