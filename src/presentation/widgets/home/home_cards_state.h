/*
 * Defines the values that carry the navigation cards and the subscription card to QML, and
 * declares the functions that build them. The types are gadgets whose properties are constant, so
 * QML reads them but cannot write them; a change arrives as a whole new value through the view
 * model's notify signals. Memberwise equality is what lets the view model tell a real change from
 * a recompute with the same result.
 */
#pragma once

#include "presentation/widgets/home/home_dashboard_inputs.h"

#include <QColor>
#include <QString>
#include <QtQmlIntegration>

namespace nimbral {

// A forward declaration is enough here, because the class is used only by reference.
class AppLocalizations;

// One navigation card: the section's name, its item count with the unit, and the summary line.
struct HomeCard {
    Q_GADGET
    QML_VALUE_TYPE(homeCard)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString count MEMBER count CONSTANT)
    Q_PROPERTY(QString unit MEMBER unit CONSTANT)
    Q_PROPERTY(QString summary MEMBER summary CONSTANT)

public:
    // The builder fills these by position. All four are strings, so swapping two would still
    // compile and show the wrong text.
    QString title;
    QString count;
    QString unit;
    QString summary;

    // Defaulted, so a member added later takes part in change detection without further work.
    bool operator==(const HomeCard &) const = default;
};

// The cards travel as one value: a single changed count makes the whole unequal and raises one
// cardsChanged.
struct HomeCardsState {
    // Property types are spelled with their namespace, because moc records the type name as it is
    // written.
    Q_GADGET
    QML_VALUE_TYPE(homeCardsState)
    Q_PROPERTY(nimbral::HomeCard liveTv MEMBER liveTv CONSTANT)
    Q_PROPERTY(nimbral::HomeCard movies MEMBER movies CONSTANT)
    Q_PROPERTY(nimbral::HomeCard series MEMBER series CONSTANT)
    Q_PROPERTY(QString shelfTitle MEMBER shelfTitle CONSTANT)

public:
    HomeCard liveTv;
    HomeCard movies;
    HomeCard series;
    QString shelfTitle;

    bool operator==(const HomeCardsState &) const = default;
};

// One fact of the subscription card, its value coloured.
struct HomeFact {
    Q_GADGET
    QML_VALUE_TYPE(homeFact)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QColor valueColor MEMBER valueColor CONSTANT)

public:
    QString label;
    QString value;
    QColor valueColor;

    bool operator==(const HomeFact &) const = default;
};

// When shown is false, as in a default-constructed value, the remaining members are empty and
// carry no information.
struct HomeSubscriptionState {
    Q_GADGET
    QML_VALUE_TYPE(homeSubscriptionState)
    Q_PROPERTY(bool shown MEMBER shown CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(nimbral::HomeFact status MEMBER status CONSTANT)
    Q_PROPERTY(nimbral::HomeFact expiry MEMBER expiry CONSTANT)
    Q_PROPERTY(nimbral::HomeFact connections MEMBER connections CONSTANT)
    Q_PROPERTY(QString detailsLabel MEMBER detailsLabel CONSTANT)

public:
    bool shown = false;
    QString title;
    QString subtitle;
    HomeFact status;
    HomeFact expiry;
    HomeFact connections;
    QString detailsLabel;

    bool operator==(const HomeSubscriptionState &) const = default;
};

HomeCardsState homeCardsState(const HomeDashboardInputs &inputs, const AppLocalizations &l10n);
// Hidden without account information.
HomeSubscriptionState homeSubscriptionState(const HomeDashboardInputs &inputs, const AppLocalizations &l10n);

} // namespace nimbral
