#include "presentation/dialogs/settings/licenses_page_view_model.h"

#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/dialogs/settings/about_page_texts.h"
#include "presentation/screens/app_identity.h"

namespace nimbral {

using namespace Qt::StringLiterals;

LicensesPageViewModel::LicensesPageViewModel(QList<LicenseEntry> licenses, std::function<void()> close,
                                             const AppLocalizations &l10n, QObject *parent)
    : QObject(parent), m_title(nimbral::tr(l10n, u"Open-Source Licenses"_s,
                                           {.fr = u"Licences open source"_s,
                                            .es = u"Licencias de código abierto"_s,
                                            .de = u"Open-Source-Lizenzen"_s,
                                            .tr = u"Açık Kaynak Lisansları"_s,
                                            .it = u"Licenze open source"_s,
                                            .nl = u"Opensourcelicenties"_s,
                                            .pt = u"Licenças de código aberto"_s,
                                            .ar = u"تراخيص المصادر المفتوحة"_s})),
      m_closeTooltip(l10n.actionClose()), m_close(std::move(close)) {
    for (const LicenseEntry &entry : licenses) {
        QStringList details{entry.version, entry.licenseName};
        details.removeAll(QString());
        m_licenses.append(QVariantMap{{u"package"_s, entry.package},
                                      {u"version"_s, entry.version},
                                      {u"licenseName"_s, entry.licenseName},
                                      {u"details"_s, details.join(u" \u00B7 "_s)},
                                      {u"text"_s, entry.text.trimmed()}});
    }
}

QString LicensesPageViewModel::applicationName() const {
    return app_identity::displayName();
}

QString LicensesPageViewModel::version() const {
    return aboutVersionText();
}

void LicensesPageViewModel::close() {
    if (m_closed) return;
    m_closed = true;
    if (m_close) m_close();
}

} // namespace nimbral
