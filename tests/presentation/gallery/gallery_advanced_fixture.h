#pragma once

#include <QObject>
#include <QVariantMap>

namespace nimbral {

class AppLocalizations;

// The settings window on its Advanced page with diagnostics on: an Xtream live channel playing with engine
// telemetry, a guide schedule matched by stream id, and log entries of every level.
QVariantMap settingsAdvancedPage(const AppLocalizations &l10n, QObject &pageOwner);

} // namespace nimbral
