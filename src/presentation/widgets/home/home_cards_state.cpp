/*
 * Turns one snapshot of dashboard inputs into display-ready values for the navigation cards and
 * the subscription card. The two builders keep no state: the view model calls them at a recompute
 * and compares the result with the value it holds to decide whether QML is notified. Small helpers
 * compose the summary line and the subscription facts, choosing a colour along with the text.
 */
#include "presentation/widgets/home/home_cards_state.h"

#include "l10n/nimbral_localized_domain_formatting.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/xtream_account_texts.h"

namespace nimbral {

namespace {

// The category part is present even at zero, while saved and recent parts need a count above zero.
// With 12 categories, 3 favorites and 0 recent, two parts are joined by one bullet.
QString summary(const AppLocalizations &l10n, int64_t categories, int64_t favorites, int64_t recent) {
    QStringList parts{l10n.homeCategoryCount(categories)};
    if (favorites > 0) parts << l10n.homeSavedCount(favorites);
    if (recent > 0) parts << l10n.homeRecentCount(recent);
    return parts.join(QStringLiteral(" \u2022 "));
}

HomeFact expiryFact(const XtreamAccountInfo &account, const AppLocalizations &l10n) {
    // An unlimited subscription counts as provided although it may have no date; only an account
    // with neither gets the dimmer secondary colour.
    const bool provided = account.isExpirationUnlimited() || account.expirationDate();
    return {l10n.homeSubscriptionExpiration(), XtreamAccountTexts::expiration(account, l10n),
            provided ? Theme::primaryText() : Theme::secondaryText()};
}

HomeFact connectionsFact(const XtreamAccountInfo &account, const AppLocalizations &l10n) {
    // Tests presence, not value: 0 active of 2 reads "0 / 2", but if either number is absent the
    // whole fact falls back to the not-provided text.
    if (account.activeConnections() && account.maxConnections())
        return {l10n.homeConnections(),
                QString::number(*account.activeConnections()) + QStringLiteral(" / ") +
                    QString::number(*account.maxConnections()),
                Theme::primaryText()};
    return {l10n.homeConnections(), l10n.homeNotProvided(), Theme::secondaryText()};
}

} // namespace

HomeCardsState homeCardsState(const HomeDashboardInputs &inputs, const AppLocalizations &l10n) {
    const QString language = l10n.localeName();
    // Filled by position, so the order must follow the members of HomeCardsState. Movies and
    // series pass 0 as recent count, which drops that part from their summary.
    return {{l10n.navLiveTv(), formatCount(inputs.channelCount, language), l10n.homeChannelUnit(inputs.channelCount),
             summary(l10n, inputs.liveCategoryCount, inputs.favoriteChannelCount, inputs.recentChannelCount)},
            {l10n.navMovies(), formatCount(inputs.movieCount, language), l10n.homeMovieUnit(inputs.movieCount),
             summary(l10n, inputs.movieCategoryCount, inputs.favoriteMovieCount, 0)},
            {l10n.navSeries(), formatCount(inputs.seriesCount, language), l10n.homeSeriesUnit(inputs.seriesCount),
             summary(l10n, inputs.seriesCategoryCount, inputs.favoriteSeriesCount, 0)},
            l10n.homeContinueWatching()};
}

HomeSubscriptionState homeSubscriptionState(const HomeDashboardInputs &inputs, const AppLocalizations &l10n) {
    // The default state has shown false, which also makes the view model's openAccountDetails() do
    // nothing.
    if (!inputs.accountInfo) return {};
    const XtreamAccountInfo &account = *inputs.accountInfo;
    const QString status = account.isTrial() ? l10n.homeTrialSuffix(account.status()) : account.status();
    return {true,
            l10n.homeIptvSubscriptionTitle(),
            l10n.homeIptvSubscriptionSubtitle(),
            {l10n.homeAccountStatus(), status, account.isActive() ? Theme::success() : Theme::warning()},
            expiryFact(account, l10n),
            connectionsFact(account, l10n),
            l10n.homeAccountDetails()};
}

} // namespace nimbral
