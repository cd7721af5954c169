#include "gallery_platform_fixtures.h"

#include "l10n/app_localizations.h"
#include "presentation/dialogs/settings/licenses_page_view_model.h"
#include "presentation/screens/toolkit_translations.h"
#include "presentation/theme/bundled_font_licenses.h"
#include "presentation/theme/component_licenses.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQuickWindow>
#include <QTimer>

namespace nimbral {

namespace {

// Keeps the catalogue installed for as long as the page's fixtures live, and gives the toolkit's dialogs the
// page's locale once the page's window exists (it is made after the fixture).
class ToolkitTranslationsHolder : public QObject {
public:
    ToolkitTranslationsHolder(const QLocale &locale, QObject *parent) : QObject(parent) {
        m_translations.install(locale);
        QTimer::singleShot(0, this, [this, locale] {
            for (QWindow *window : QGuiApplication::topLevelWindows())
                if (auto *quick = qobject_cast<QQuickWindow *>(window))
                    m_dialogLocales.push_back(std::make_unique<ToolkitDialogLocale>(*quick, locale));
        });
    }

private:
    ToolkitTranslations m_translations;
    std::vector<std::unique_ptr<ToolkitDialogLocale>> m_dialogLocales;
};

} // namespace

QVariantMap settingsLicensesPage(const AppLocalizations &l10n, QObject &pageOwner) {
    registerComponentLicenses();
    registerBundledFontLicenses();
    auto *page = new LicensesPageViewModel(LicenseRegistry::shared().licenses(), {}, l10n, &pageOwner);
    return {{"licenses", QVariant::fromValue(page)}};
}

QVariantMap fileDialogPage(const AppLocalizations &l10n, QObject &pageOwner) {
    new ToolkitTranslationsHolder(QLocale(l10n.localeName()), &pageOwner);
    return {};
}

} // namespace nimbral
