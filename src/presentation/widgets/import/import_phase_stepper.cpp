/*
 * Translates an import phase into the rows of the stepper view. The phase first becomes a
 * position, the position becomes a state for each step, and the states are then paired with names
 * and labels by index. The order of the label table and the numbers given to the phases must
 * therefore stay in step.
 */
#include "presentation/widgets/import/import_phase_stepper.h"

#include "l10n/nimbral_localization_build_context.h"

#include <QVariantList>

namespace nimbral {

namespace {

int currentStep(ImportPhase phase) {
    switch (phase) {
    // Idle and failed get negative positions, which match no step index and leave no step before
    // them.
    case ImportPhase::idle: return -1;
    case ImportPhase::connecting: return 0;
    case ImportPhase::fetchingContent: return 1;
    case ImportPhase::processing: return 2;
    case ImportPhase::saving: return 3;
    case ImportPhase::ready: return 4;
    case ImportPhase::failed: return -2;
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new phase is not handled.
    return -1;
}

QString stateName(ImportStepState state) {
    switch (state) {
    case ImportStepState::pending: return QStringLiteral("pending");
    case ImportStepState::active: return QStringLiteral("active");
    case ImportStepState::done: return QStringLiteral("done");
    }
    return {};
}

} // namespace

std::array<ImportStepState, kImportStepCount> stepStates(ImportPhase phase) {
    const int current = currentStep(phase);
    const bool ready = phase == ImportPhase::ready;
    std::array<ImportStepState, kImportStepCount> states{};
    for (int i = 0; i < kImportStepCount; ++i) {
        // Processing is position 2, giving done, done, active, pending, pending. At ready the last
        // step equals the current one and would be active, so the second condition marks it done.
        if (i < current || (ready && i == kImportStepCount - 1)) {
            states[i] = ImportStepState::done;
        } else if (i == current) {
            states[i] = ImportStepState::active;
        } else {
            states[i] = ImportStepState::pending;
        }
    }
    return states;
}

QVariantMap importPhaseStepperValues(const AppLocalizations &l10n, ImportPhase phase, const QString &detail) {
    const struct {
        const char *name;
        QString label;
    } steps[kImportStepCount] = {
        {"connecting", l10n.importPhaseConnecting()}, {"fetching", l10n.importPhaseFetching()},
        {"processing", l10n.importPhaseProcessing()}, {"saving", l10n.importPhaseSaving()},
        {"ready", l10n.importPhaseReady()},
    };
    const std::array<ImportStepState, kImportStepCount> states = stepStates(phase);
    QVariantList rows;
    for (int i = 0; i < kImportStepCount; ++i) {
        rows.append(QVariantMap{
            {"name", QString::fromLatin1(steps[i].name)}, {"label", steps[i].label}, {"state", stateName(states[i])}});
    }
    // An empty detail bypasses the translation lookup.
    return {{"steps", rows}, {"detail", detail.isEmpty() ? QString() : tr(l10n, detail)}};
}

} // namespace nimbral
