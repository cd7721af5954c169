#pragma once

#include "domain/models/import_phase.h"
#include "l10n/app_localizations.h"

#include <QString>
#include <QVariantMap>
#include <array>

namespace nimbral {

enum class ImportStepState { pending, active, done };

// The five steps shown for an import, in display order: connecting, fetching, processing, saving, ready.
inline constexpr int kImportStepCount = 5;

// How far each of the five steps has come. Idle and failed leave every step pending: a failure has no
// look of its own here, the banners say what went wrong.
std::array<ImportStepState, kImportStepCount> stepStates(ImportPhase phase);

// What the stepper view reads: "steps" (name, label, state as "pending", "active" or "done") and "detail",
// the progress text in the table's language, empty when there is none.
QVariantMap importPhaseStepperValues(const AppLocalizations &l10n, ImportPhase phase, const QString &detail);

} // namespace nimbral
