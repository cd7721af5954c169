/*
 * Words an Xtream account's expiry and status in the interface language; the summary takes its
 * dated ending from expiration.
 */
#include "presentation/widgets/xtream_account_texts.h"

#include "core/text/bidi_isolate.h"

#include <QStringList>

namespace nimbral::XtreamAccountTexts {

QString expiration(const XtreamAccountInfo &account, const AppLocalizations &l10n) {
    // Tested before the date, so an unlimited account without one is not reported as "not
    // provided".
    if (account.isExpirationUnlimited()) return l10n.homeUnlimited();
    if (!account.expirationDate()) return l10n.homeNotProvided();
    return account.expirationDisplayLabel();
}

QString summary(const XtreamAccountInfo &account, const AppLocalizations &l10n) {
    QStringList parts{text::isolateBidi(account.status())};
    // With either count missing the whole part is left out, and its bullet with it.
    if (account.activeConnections() && account.maxConnections())
        parts.append(l10n.topBarAccountConnections(*account.activeConnections(), *account.maxConnections()));
    parts.append(account.isExpirationUnlimited() ? l10n.homeUnlimited()
                                                 : l10n.topBarAccountExpiration(expiration(account, l10n)));
    return parts.join(QStringLiteral(" \u2022 "));
}

} // namespace nimbral::XtreamAccountTexts
