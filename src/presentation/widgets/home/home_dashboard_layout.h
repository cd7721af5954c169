#pragma once

#include <QtQmlIntegration>

namespace nimbral {

// Where the dashboard's column lies in the width the pane is given, and how its navigation cards stand.
struct HomeDashboardLayout {
    Q_GADGET
    QML_VALUE_TYPE(homeDashboardLayout)
    Q_PROPERTY(double contentWidth MEMBER contentWidth CONSTANT)
    Q_PROPERTY(double sideMargin MEMBER sideMargin CONSTANT)
    Q_PROPERTY(double topMargin MEMBER topMargin CONSTANT)
    Q_PROPERTY(double bottomMargin MEMBER bottomMargin CONSTANT)
    Q_PROPERTY(bool cardsInRow MEMBER cardsInRow CONSTANT)
    Q_PROPERTY(double cardSpacing MEMBER cardSpacing CONSTANT)

public:
    double contentWidth = 0;
    double sideMargin = 24;
    double topMargin = 28;
    double bottomMargin = 36;
    bool cardsInRow = false;
    double cardSpacing = 14;

    bool operator==(const HomeDashboardLayout &) const = default;

    static HomeDashboardLayout forWidth(double width);
};

} // namespace nimbral
