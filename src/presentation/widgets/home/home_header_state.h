#pragma once

#include "presentation/widgets/home/home_dashboard_inputs.h"

#include <QColor>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

class AppLocalizations;

// One control of the header's right group.
struct HomeControl {
    Q_GADGET
    QML_VALUE_TYPE(homeControl)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString tooltip MEMBER tooltip CONSTANT)
    Q_PROPERTY(bool enabled MEMBER enabled CONSTANT)
    Q_PROPERTY(bool busy MEMBER busy CONSTANT)

public:
    QString label;
    QString tooltip;
    bool enabled = true;
    bool busy = false; // a spinner in place of the icon

    bool operator==(const HomeControl &) const = default;
};

// The dashboard's header: the source's name and status on one side, the global controls on the other.
struct HomeHeaderState {
    Q_GADGET
    QML_VALUE_TYPE(homeHeaderState)
    Q_PROPERTY(QString displayName MEMBER displayName CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(bool renameShown MEMBER renameShown CONSTANT)
    Q_PROPERTY(QString renameTooltip MEMBER renameTooltip CONSTANT)
    Q_PROPERTY(QString kindLabel MEMBER kindLabel CONSTANT)
    Q_PROPERTY(bool busy MEMBER busy CONSTANT)
    Q_PROPERTY(QString statusText MEMBER statusText CONSTANT)
    Q_PROPERTY(QColor statusDotColor MEMBER statusDotColor CONSTANT)
    Q_PROPERTY(nimbral::HomeControl cloudReload MEMBER cloudReload CONSTANT)
    Q_PROPERTY(nimbral::HomeControl accountDevice MEMBER accountDevice CONSTANT)
    Q_PROPERTY(nimbral::HomeControl sourceSwitcher MEMBER sourceSwitcher CONSTANT)
    Q_PROPERTY(nimbral::HomeControl globalSearch MEMBER globalSearch CONSTANT)
    Q_PROPERTY(nimbral::HomeControl tvGuide MEMBER tvGuide CONSTANT)
    Q_PROPERTY(nimbral::HomeControl refresh MEMBER refresh CONSTANT)
    Q_PROPERTY(nimbral::HomeControl manageSources MEMBER manageSources CONSTANT)
    Q_PROPERTY(nimbral::HomeControl language MEMBER language CONSTANT)
    Q_PROPERTY(nimbral::HomeControl settings MEMBER settings CONSTANT)

public:
    QString displayName;
    QString title;
    bool renameShown = false;
    QString renameTooltip;
    QString kindLabel;
    bool busy = false;
    // While busy the loading message, else the time of the last refresh.
    QString statusText;
    QColor statusDotColor;
    HomeControl cloudReload;
    HomeControl accountDevice;
    HomeControl sourceSwitcher;
    HomeControl globalSearch;
    HomeControl tvGuide;
    HomeControl refresh;
    HomeControl manageSources;
    HomeControl language;
    HomeControl settings;

    bool operator==(const HomeHeaderState &) const = default;
};

HomeHeaderState homeHeaderState(const HomeDashboardInputs &inputs, const AppLocalizations &l10n);

// The kind pill: the saved record's kind, else the document's source type.
QString homeSourceKindLabel(const HomeDashboardInputs &inputs, const AppLocalizations &l10n);

} // namespace nimbral
