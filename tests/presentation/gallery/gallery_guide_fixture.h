#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The TV guide pane at a fixed clock on today's date: a playing channel, the guide channel with its chosen
// programme, a mapped channel, a row without programmes, and programmes of many lengths; the toolbar above
// with both banners, the details and the diagnostics panels.
QVariantMap tvGuidePage(const AppLocalizations &l10n, QObject &pageOwner);

// Drops the guide page's controller and view model; the gallery calls it once the window is gone.
void releaseGuideFixture();

} // namespace nimbral
