/*
 * Turns the localised About texts and shortcut badges into QML maps, rebuilt together on a
 * language change, and opens the licences page when the window supplies an opener.
 */
#include "presentation/dialogs/settings/about_page_view_model.h"

#include "presentation/dialogs/settings/about_page_texts.h"
#include "presentation/dialogs/settings/settings_window_view_model.h"

namespace nimbral {

AboutPageViewModel::AboutPageViewModel(SettingsWindowViewModel &window) : QObject(&window), m_window(window) {
    rebuildTexts();
}

void AboutPageViewModel::rebuildTexts() {
    m_texts = aboutTexts(m_window.l10n());
    // Emptied first, because each rebuild appends and would otherwise double the badges.
    m_badges.clear();
    for (const AboutShortcutBadge &badge : aboutShortcutBadges(m_window.l10n()))
        m_badges.append(QVariantMap{{QStringLiteral("keys"), badge.keys}, {QStringLiteral("label"), badge.label}});
    emit textsChanged();
}

void AboutPageViewModel::openLicenses() {
    if (const auto open = m_window.openers().openLicenses) open();
}

} // namespace nimbral
