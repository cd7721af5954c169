#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// A shortcut badge: keys text, the same in every language, and its label in the table's language.
struct AboutShortcutBadge {
    QString keys;
    QString label;
};

// The main window's shortcuts in badge order.
QList<AboutShortcutBadge> aboutShortcutBadges(const AppLocalizations &l10n);

// "Version 0.6.0-preview (…)", fixed English.
QString aboutVersionText();

// The four lines of the privacy card, fixed English with the hosts the program really contacts.
QString aboutPrivacyText();

// The About page's texts in the table's language; the identity and privacy texts stay English.
QVariantMap aboutTexts(const AppLocalizations &l10n);

} // namespace nimbral
