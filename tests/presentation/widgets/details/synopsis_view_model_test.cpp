/*
 * Feeds plot text, loading flag, error and retry action into a SynopsisViewModel and checks the
 * display state it derives. Each step goes through setInputs, sometimes followed by toggle or
 * retry, and then reads state. The first test follows one view model through several inputs,
 * because the expanded flag must outlive some input changes and not others. The second runs a
 * table of input combinations to show which of loading text, plot and fallback wins.
 */
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/details/synopsis_view_model.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

class SynopsisTest : public ::testing::Test {
protected:
    // Must stay above synopsis: members are initialised in declaration order, and the view model
    // is constructed from this bridge.
    L10nBridge english{QLocale(QLocale::English)};
    SynopsisViewModel synopsis{english};
};

TEST_F(SynopsisTest, LongPlotsCollapseToThreeLinesUntilExpandedAndANewTextCollapsesAgain) {
    // 180 characters is the longest plot that still counts as short. The blanks and line break
    // added around it bring the raw input above 180, so this also shows that the length is
    // measured after trimming.
    const QString exact(180, u'a');
    synopsis.setInputs(u"  "_qs + exact + u"\n"_qs, false, std::nullopt, {});
    EXPECT_EQ(synopsis.state().plot, exact);
    EXPECT_FALSE(synopsis.state().isLong);
    EXPECT_FALSE(synopsis.state().toggleShown);
    // Zero stands for no line limit. It is expected both for a short plot and for an expanded long
    // one.
    EXPECT_EQ(synopsis.state().maximumLines, 0);
    synopsis.toggle(); // nothing to toggle
    EXPECT_FALSE(synopsis.state().expanded);

    // One character over the limit is enough to make the plot long, which shows the toggle and
    // cuts the text to three lines.
    const QString longer(181, u'b');
    synopsis.setInputs(longer, false, std::nullopt, {});
    EXPECT_TRUE(synopsis.state().toggleShown);
    EXPECT_EQ(synopsis.state().maximumLines, 3);
    EXPECT_EQ(synopsis.state().toggleLabel, "Read more");

    synopsis.toggle();
    EXPECT_TRUE(synopsis.state().expanded);
    EXPECT_EQ(synopsis.state().maximumLines, 0);
    EXPECT_EQ(synopsis.state().toggleLabel, "Show less");

    synopsis.setInputs(longer, true, std::nullopt, {}); // the same text: stays open
    EXPECT_TRUE(synopsis.state().expanded);
    // One added character makes it a different text, so the expanded flag is dropped although the
    // plot was long before and still is.
    synopsis.setInputs(longer + u'c', false, std::nullopt, {});
    EXPECT_FALSE(synopsis.state().expanded);
    EXPECT_EQ(synopsis.state().toggleLabel, "Read more");
}

TEST_F(SynopsisTest, LoadingTextAndFallbackStatesWithTheRetryButton) {
    struct Case {
        std::optional<QString> plot;
        bool loading;
        std::optional<QString> error;
        bool canRetry;
        const char *loadingText;
        const char *plotShown;
        const char *fallback;
        bool retryShown;
        bool retryEnabled;
    };
    // A usable plot suppresses both the loading text and the fallback, and a plot of blanks counts
    // as none. Loading in turn comes before the error fallback, as the last case shows. The retry
    // button depends on the error alone, and whether it is enabled depends on having an action.
    // U+2068 and U+2069 are the direction isolates around an inserted value and are part of the
    // expected string.
    const Case cases[] = {
        {std::nullopt, true, std::nullopt, false, "Loading detailed synopsis, cast, and technical info...", "", "",
         false, false},
        {u"A desert planet."_qs, true, std::nullopt, false, "", "A desert planet.", "", false, false},
        {u"  "_qs, false, std::nullopt, false, "", "", "No synopsis provided by this IPTV source.", false, false},
        {std::nullopt, false, u"HTTP 500"_qs, true, "", "",
         "Extended metadata unavailable (\u2068HTTP 500\u2069). You can still play this title.", true, true},
        {u"A desert planet."_qs, false, u"HTTP 500"_qs, true, "", "A desert planet.", "", true, true},
        {std::nullopt, true, u"timeout"_qs, false, "Loading detailed synopsis, cast, and technical info...", "", "",
         true, false}, // an error without an action: the button shows disabled
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plot.value_or(u"<none>"_qs).toStdString() + " / " +
                     c.error.value_or(u"<none>"_qs).toStdString());
        int retried = 0;
        std::function<void()> retry;
        if (c.canRetry) retry = [&retried] { ++retried; };
        // Has to run before retry() in each pass, since the action captures a counter that lives
        // only for that pass.
        synopsis.setInputs(c.plot, c.loading, c.error, retry);
        const SynopsisState &state = synopsis.state();
        // The loading state follows the expected text, not the input flag: the second case passes
        // loading as true with a plot and expects false.
        EXPECT_EQ(state.loading, QString::fromUtf8(c.loadingText).size() > 0);
        EXPECT_EQ(state.loadingText, QString::fromUtf8(c.loadingText));
        EXPECT_EQ(state.plot, QString::fromUtf8(c.plotShown));
        EXPECT_EQ(state.fallback, QString::fromUtf8(c.fallback));
        EXPECT_EQ(state.retryShown, c.retryShown);
        EXPECT_EQ(state.retryEnabled, c.retryEnabled);
        EXPECT_EQ(state.retryLabel, "Retry Metadata");
        EXPECT_EQ(state.heading, "Synopsis");
        // Called in each case, so the ones without an action also prove that retry() then does
        // nothing.
        synopsis.retry();
        EXPECT_EQ(retried, c.retryEnabled ? 1 : 0);
    }
}

} // namespace
} // namespace nimbral
