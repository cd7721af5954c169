/*
 * Supplies dashboard texts written in place, in English with an Arabic version beside each. The
 * functions pass both to tr() along with the localizations, which decide the language of the
 * result. Nothing is cached here, so after a language change a caller has to ask again to get the
 * new text.
 */
#include "presentation/widgets/home/home_dashboard_texts.h"

#include "l10n/nimbral_localization_build_context.h"

namespace nimbral::HomeDashboardTexts {

QString cloudReload(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Cloud Reload"), {.ar = QStringLiteral("إعادة التحميل السحابي")});
}

// Takes the place of cloudReload() as the header label while a cloud sync runs; the tooltip stays
// the same.
QString cloudSyncing(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Cloud Syncing..."), {.ar = QStringLiteral("جارٍ المزامنة السحابية...")});
}

QString cloudReloadTooltip(const AppLocalizations &l10n) {
    return tr(
        l10n, QStringLiteral("Sync the cloud playlists added, edited or deleted on the companion web portal"),
        {.ar = QStringLiteral("مزامنة قوائم التشغيل السحابية التي أُضيفت أو عُدّلت أو حُذفت في بوابة الويب المرافقة")});
}

QString accountDevice(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Account & Device"), {.ar = QStringLiteral("الحساب والجهاز")});
}

QString accountDeviceTooltip(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Account and device settings with QR pairing"),
              {.ar = QStringLiteral("إعدادات الحساب والجهاز مع الاقتران عبر رمز QR")});
}

// The shortcut is spelled out inside both strings, so a different key means editing both.
QString searchAll(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Search All (Ctrl+K)"), {.ar = QStringLiteral("البحث في الكل (Ctrl+K)")});
}

QString refreshTooltip(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Re-download channels, movies & series from current IPTV provider server"),
              {.ar = QStringLiteral("إعادة تنزيل القنوات والأفلام والمسلسلات من خادم مزوّد IPTV الحالي")});
}

// Says in parentheses what the short label of cloudReload() leaves to its tooltip.
QString cloudReloadMenuEntry(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Cloud Reload (Sync Website Playlists)"),
              {.ar = QStringLiteral("إعادة التحميل السحابي (مزامنة قوائم الموقع)")});
}

QString accountDeviceMenuEntry(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Account & Device (QR Pairing)"),
              {.ar = QStringLiteral("الحساب والجهاز (الاقتران عبر QR)")});
}

} // namespace nimbral::HomeDashboardTexts
