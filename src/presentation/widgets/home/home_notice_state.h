#pragma once

#include "presentation/widgets/home/home_dashboard_inputs.h"

#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

class AppLocalizations;

// The notice about changes that could not be saved, a failed refresh or a partly failed import.
struct HomeNoticeState {
    Q_GADGET
    QML_VALUE_TYPE(homeNoticeState)
    Q_PROPERTY(bool shown MEMBER shown CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(bool retryShown MEMBER retryShown CONSTANT)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel CONSTANT)
    Q_PROPERTY(QString dismissTooltip MEMBER dismissTooltip CONSTANT)

public:
    bool shown = false;
    QString text;
    bool retryShown = false;
    QString retryLabel;
    QString dismissTooltip;

    bool operator==(const HomeNoticeState &) const = default;
};

// The unsaved changes (without Retry: the next change saves them again), else the refresh error, else the import
// error, else the section errors joined; hidden without any.
HomeNoticeState homeNoticeState(const HomeDashboardInputs &inputs, const AppLocalizations &l10n);

} // namespace nimbral
