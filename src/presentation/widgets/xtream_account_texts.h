#pragma once

#include "domain/models/xtream_account_info.h"
#include "l10n/app_localizations.h"

#include <QString>

namespace nimbral {

// The account facts a provider reports, in the interface language. The domain's own labels stay English, as
// they are compared and kept; only the words the player adds around the provider's values are translated.
namespace XtreamAccountTexts {

// The expiry date as year-MM-DD, or the table's words for an unlimited account or for no date.
QString expiration(const XtreamAccountInfo &account, const AppLocalizations &l10n);

// The provider's status (isolated), active/maximum connections when both are known, then "unlimited" or the
// expiry, joined by " • ".
QString summary(const XtreamAccountInfo &account, const AppLocalizations &l10n);

} // namespace XtreamAccountTexts

} // namespace nimbral
