/*
 * Supplies the licences page with its title, its rows and its key scrolling, and reports its
 * closing once. The texts and rows are made in the constructor and stay fixed, which is why the
 * properties are constant.
 */
#include "presentation/dialogs/settings/licenses_page_view_model.h"

#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/dialogs/settings/about_page_texts.h"
#include "presentation/screens/app_identity.h"

#include <algorithm>
#include <limits>

namespace nimbral {

using namespace Qt::StringLiterals;

double licensesScrollStep(int key, double viewHeight, double lineHeight) {
    constexpr double kEnd = std::numeric_limits<double>::infinity();
    // A page keeps one line of the old view in sight, and moves at least one line in a very low
    // view: height 400 with lines of 20 gives 380, height 15 gives 20.
    const double page = std::max(lineHeight, viewHeight - lineHeight);
    switch (key) {
    case Qt::Key_Down: return 3 * lineHeight;
    case Qt::Key_Up: return -3 * lineHeight;
    case Qt::Key_PageDown: return page;
    case Qt::Key_PageUp: return -page;
    // The caller has to limit the infinite step to the ends of its list.
    case Qt::Key_End: return kEnd;
    case Qt::Key_Home: return -kEnd;
    default: return 0;
    }
}

// `nimbral::tr` is qualified because plain `tr` would find QObject::tr in here. The paragraphs
// model is a child of this object, so its raw pointer lives as long as the page.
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
      m_closeTooltip(l10n.actionClose()), m_paragraphs(new LicenseParagraphsModel(licenses, this)),
      m_close(std::move(close)) {}

QString LicensesPageViewModel::applicationName() const {
    return app_identity::displayName();
}

QString LicensesPageViewModel::version() const {
    return aboutVersionText();
}

void LicensesPageViewModel::close() {
    if (m_closed) return;
    // Set before the callback runs, so a close() made from inside it returns at once.
    m_closed = true;
    if (m_close) m_close();
}

} // namespace nimbral
