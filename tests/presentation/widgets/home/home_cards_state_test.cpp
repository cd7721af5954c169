/*
 * Feeds plain counts and account facts to the functions behind the home cards and compares the
 * texts and colours they return. homeCardsState gives each section card a title, a count, a unit
 * and a summary; homeSubscriptionState turns the optional account info into status, expiry and
 * connections, or into a card that is not shown. Both take the localizations as an argument, so
 * one set of inputs can be read in several languages.
 */
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/home/home_cards_state.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

class HomeCardsStateTest : public ::testing::Test {
protected:
    L10nBridge english{QLocale(QLocale::English)};
};

TEST_F(HomeCardsStateTest, SummariesNameOnlyWhatThereIs) {
    HomeDashboardInputs in;
    // Large enough to show digit grouping: the English card has "12345", the German one "12.345".
    in.channelCount = 12345;
    in.liveCategoryCount = 4;
    in.favoriteChannelCount = 2;
    in.recentChannelCount = 3;
    // A count of one takes the singular unit, "movie". With no favorites the saved part and its
    // bullet drop out, which leaves "2 categories" alone.
    in.movieCount = 1;
    in.movieCategoryCount = 2;
    in.seriesCount = 7;
    in.seriesCategoryCount = 1;
    in.favoriteSeriesCount = 1;
    // Recent channels count for live TV only.
    in.favoriteMovieCount = 0;

    const HomeCardsState cards = homeCardsState(in, english.localizations());
    EXPECT_EQ(cards.liveTv.title, "Live TV");
    EXPECT_EQ(cards.liveTv.count, "12345");
    EXPECT_EQ(cards.liveTv.unit, "channels");
    EXPECT_EQ(cards.liveTv.summary, "4 categories \u2022 2 saved \u2022 3 recent");
    EXPECT_EQ(cards.movies.unit, "movie");
    EXPECT_EQ(cards.movies.summary, "2 categories");
    EXPECT_EQ(cards.series.summary, "1 category \u2022 1 saved");
    EXPECT_EQ(cards.shelfTitle, "Continue Watching");

    L10nBridge german{QLocale(QLocale::German)};
    EXPECT_EQ(homeCardsState(in, german.localizations()).liveTv.count, "12.345");
}

TEST_F(HomeCardsStateTest, SubscriptionFactsAndTheirColours) {
    // Unless a case says otherwise, the account has no expiry date and is not unlimited.
    const auto account = [](QString status, bool trial, std::optional<int64_t> active, std::optional<int64_t> max,
                            std::optional<Instant> expiry = std::nullopt, bool unlimited = false) {
        return XtreamAccountInfo(std::move(status), expiry, unlimited, active, max, trial, {}, std::nullopt);
    };
    struct Case {
        XtreamAccountInfo info;
        QString status;
        QColor statusColor;
        QString expiry;
        QColor expiryColor;
        QString connections;
        QColor connectionsColor;
    };
    // The colour follows the status word and not the trial flag: "Banned" on a trial keeps the
    // warning colour, and "TRIAL" without the flag counts as good and gets no suffix. When the
    // suffix is added, the isolates U+2068 and U+2069 keep the direction of the account's own word
    // apart from it. Connections need both numbers, so 1 without a maximum reads "Not provided",
    // while 0 of 1 is a real value and reads "0 / 1".
    const Case cases[] = {
        {account("Active", true, 1, 2, Instant::fromLocalFields(2026, 3, 9)), "\u2068Active\u2069 (Trial)",
         Theme::success(), "2026-03-09", Theme::primaryText(), "1 / 2", Theme::primaryText()},
        {account("TRIAL", false, 1, std::nullopt), "TRIAL", Theme::success(), "Not provided", Theme::secondaryText(),
         "Not provided", Theme::secondaryText()},
        {account("Expired", false, std::nullopt, 3, std::nullopt, true), "Expired", Theme::warning(), "Unlimited",
         Theme::primaryText(), "Not provided", Theme::secondaryText()},
        {account("Banned", true, 0, 1), "\u2068Banned\u2069 (Trial)", Theme::warning(), "Not provided",
         Theme::secondaryText(), "0 / 1", Theme::primaryText()},
    };
    HomeDashboardInputs in;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        in.accountInfo = c.info;
        const HomeSubscriptionState card = homeSubscriptionState(in, english.localizations());
        ASSERT_TRUE(card.shown);
        EXPECT_EQ(card.status.value, c.status);
        EXPECT_EQ(card.status.valueColor, c.statusColor);
        EXPECT_EQ(card.expiry.value, c.expiry);
        EXPECT_EQ(card.expiry.valueColor, c.expiryColor);
        EXPECT_EQ(card.connections.value, c.connections);
        EXPECT_EQ(card.connections.valueColor, c.connectionsColor);
        EXPECT_EQ(card.detailsLabel, "Account Details");
    }

    // The player's "Not provided" and "Unlimited" read in the interface language.
    L10nBridge arabic{QLocale(QLocale::Arabic)};
    in.accountInfo = account("Active", false, std::nullopt, std::nullopt);
    // The expected text comes from the same localizations, so this checks which message is chosen,
    // not its wording.
    EXPECT_EQ(homeSubscriptionState(in, arabic.localizations()).expiry.value, arabic.localizations().homeNotProvided());
    // The last argument marks the account as unlimited; with no date given, that flag decides
    // between "Unlimited" and "Not provided".
    in.accountInfo = account("Active", false, std::nullopt, std::nullopt, std::nullopt, true);
    const HomeSubscriptionState unlimited = homeSubscriptionState(in, arabic.localizations());
    EXPECT_EQ(unlimited.expiry.value, QString::fromUtf8("غير محدود"));
    EXPECT_EQ(unlimited.expiry.valueColor, Theme::primaryText());

    // Without account info there is nothing to tell, so the card is hidden.
    in.accountInfo.reset();
    EXPECT_FALSE(homeSubscriptionState(in, english.localizations()).shown);
}

} // namespace
} // namespace nimbral
