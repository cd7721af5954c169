/*
 * Gathers the translated labels that both dialogs start from into a map of plain strings, so a
 * language change needs a new map, to which each dialog then inserts the keys of its own.
 */
#include "presentation/dialogs/import/import_form_texts.h"

#include "l10n/app_localizations.h"

namespace nimbral {

QVariantMap importFormTexts(const AppLocalizations &l10n) {
    return {
        {QStringLiteral("closeTooltip"), l10n.actionClose()},
        {QStringLiteral("nameLabel"), l10n.xtreamPlaylistNameLabel()},
        {QStringLiteral("nameHint"), l10n.xtreamPlaylistNameHint()},
        {QStringLiteral("rememberTitle"), l10n.xtreamRememberTitle()},
        {QStringLiteral("cancel"), l10n.actionCancel()},
        {QStringLiteral("retry"), l10n.actionRetry()},
        {QStringLiteral("showTooltip"), l10n.xtreamShowPasswordTooltip()},
        {QStringLiteral("hideTooltip"), l10n.xtreamHidePasswordTooltip()},
    };
}

} // namespace nimbral
