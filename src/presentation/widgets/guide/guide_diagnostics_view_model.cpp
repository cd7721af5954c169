/*
 * Keeps the diagnostics panel's visibility and field list in step with the guide. A recompute
 * joins the controller's inputs with the guide's current build values, has them formatted, and
 * publishes visibility and fields together under one signal.
 */
#include "presentation/widgets/guide/guide_diagnostics_view_model.h"

#include "application/player_controller.h"
#include "presentation/widgets/guide/guide_diagnostics.h"
#include "presentation/widgets/guide/guide_diagnostics_inputs.h"
#include "presentation/widgets/guide/guide_view_model.h"

#include <QVariantMap>

namespace nimbral {

GuideDiagnosticsViewModel::GuideDiagnosticsViewModel(PlayerController &controller, GuideViewModel &guide,
                                                     QObject *parent)
    : QObject(parent), m_controller(controller), m_guide(guide) {
    connect(&m_guide, &GuideViewModel::buildValuesChanged, this, [this] { recompute(); });
    recompute();
}

QString GuideDiagnosticsViewModel::title() const {
    return QString::fromLatin1(GuideDiagnostics::kTitle);
}

QString GuideDiagnosticsViewModel::hideLabel() const {
    return QString::fromLatin1(GuideDiagnostics::kHide);
}

void GuideDiagnosticsViewModel::recompute() {
    // Both switches must be on. While hidden the list stays empty and no formatting is done.
    const bool shown = m_controller.isDiagnosticsEnabled() && m_controller.isEpgDiagnosticsExpanded();
    QVariantList fields;
    if (shown) {
        const GuideBuildValues &v = m_guide.buildValues();
        GuideDiagnostics::Inputs in = readGuideDiagnosticsInputs(m_controller, v.guideChannel);
        // These come from the guide's snapshot, so cache age and programme match the moment the
        // grid shows.
        in.schedule = v.schedule;
        in.program = v.shownProgram ? v.shownProgram : v.airingProgram;
        in.now = v.now;
        for (const GuideDiagnostics::Field &field : GuideDiagnostics::fields(in))
            fields.append(QVariantMap{{QStringLiteral("label"), field.label},
                                      {QStringLiteral("key"), field.key},
                                      {QStringLiteral("value"), field.value}});
    }
    // An unchanged result sends no signal, which spares QML from rebuilding the rows.
    if (shown == m_shown && fields == m_fields) return;
    m_shown = shown;
    m_fields = std::move(fields);
    emit changed();
}

void GuideDiagnosticsViewModel::hide() {
    // The panel's own state is not touched here; m_shown follows at the next recompute.
    m_controller.toggleEpgDiagnostics();
}

double GuideDiagnosticsViewModel::panelHeight(double windowHeight) const {
    return GuideDiagnostics::panelHeight(windowHeight);
}

} // namespace nimbral
